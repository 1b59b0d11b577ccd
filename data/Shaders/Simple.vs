// Screen quads of the filters and passes: pixel positions through c0-c3
// (the pixel projection), vertex colour and one texture coordinate.
in vec3 a_POSITION0;
in vec4 a_COLOR0;
in vec2 a_TEXCOORD0;

out vec4 v_color;
out vec2 v_uv;

void main()
{
    vec4 position = vec4(a_POSITION0, 1.0);
    gl_Position = vec4(dot(vc[0], position), dot(vc[1], position), dot(vc[2], position), dot(vc[3], position));
    v_color = a_COLOR0;
    v_uv = a_TEXCOORD0;
}
