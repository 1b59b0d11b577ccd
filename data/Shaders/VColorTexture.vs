// Textured, vertex-coloured primitives: sprites, glyphs and tag pictures.
// c0-c3 hold the rows of projection x view x world.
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
