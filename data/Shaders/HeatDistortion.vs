// The heat cylinder around the camera: its clip position, the screen
// texture coordinate of the source through c70-c73 (divided per pixel),
// the cylinder's own texture coordinate scrolled by c74.xy, and the vertex
// colour whose alpha fades the shimmer towards the cylinder's ends.
in vec3 a_POSITION0;
in vec4 a_COLOR0;
in vec2 a_TEXCOORD0;

out vec4 v_color;
out vec2 v_uv;
out vec3 v_screen;

void main()
{
    vec4 position = vec4(a_POSITION0, 1.0);
    vec4 clip = FJT_ROWS(vc, REG_WORLD_VIEW_PROJECTION, position);
    gl_Position = clip;
    v_screen = FJT_ROWS(vc, 70, clip).xyw;
    v_uv = a_TEXCOORD0 + vc[74].xy;
    v_color = a_COLOR0;
}
