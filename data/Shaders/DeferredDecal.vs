// The decal passes draw two kinds of geometry through this one shader: the
// volume cube, in world space, which marks the stencil, and the screen quad,
// in pixels, which shades the marked pixels. Both come through c0-c3; the
// quad also carries its texture coordinate and the view ray to each corner
// at the far distance.
in vec3 a_POSITION0;
in vec2 a_TEXCOORD0;
in vec2 a_TEXCOORD1;

out vec2 v_uv;
out vec2 v_viewRay;

void main()
{
    vec4 position = vec4(a_POSITION0, 1.0);
    gl_Position = FJT_ROWS(vc, REG_WORLD_VIEW_PROJECTION, position);
    v_uv = a_TEXCOORD0;
    v_viewRay = a_TEXCOORD1;
}
