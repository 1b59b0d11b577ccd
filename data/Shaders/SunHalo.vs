// The halo billboard with two texture coordinates turning in opposite
// directions about the texture centre: c70 and c74 hold their matrices.
in vec3 a_POSITION0;
in vec4 a_COLOR0;
in vec2 a_TEXCOORD0;

out vec4 v_color;
out vec2 v_uv0;
out vec2 v_uv1;

void main()
{
    gl_Position = FJT_ROWS(vc, REG_WORLD_VIEW_PROJECTION, vec4(a_POSITION0, 1.0));
    vec4 uv = vec4(a_TEXCOORD0, 0.0, 1.0);
    v_uv0 = vec2(dot(vc[70], uv), dot(vc[71], uv));
    v_uv1 = vec2(dot(vc[74], uv), dot(vc[75], uv));
    v_color = a_COLOR0;
}
