// The occlusion pass: the full-screen quad with its texture coordinate and
// the x and y of the view ray through each corner at the far plane.
in vec3 a_POSITION0;
in vec2 a_TEXCOORD0;
in vec2 a_TEXCOORD1;

out vec2 v_uv;
out vec2 v_viewRay;

void main()
{
    vec4 position = vec4(a_POSITION0, 1.0);
    gl_Position = vec4(dot(vc[0], position), dot(vc[1], position), dot(vc[2], position), dot(vc[3], position));
    v_uv = a_TEXCOORD0;
    v_viewRay = a_TEXCOORD1;
}
