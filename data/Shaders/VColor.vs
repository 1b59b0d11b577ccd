// Vertex-coloured primitives: debug lines and untextured 2D shapes.
// c0-c3 hold the rows of projection x view x world.
in vec3 a_POSITION0;
in vec4 a_COLOR0;

out vec4 v_color;

void main()
{
    vec4 position = vec4(a_POSITION0, 1.0);
    gl_Position = vec4(dot(vc[0], position), dot(vc[1], position), dot(vc[2], position), dot(vc[3], position));
    v_color = a_COLOR0;
}
