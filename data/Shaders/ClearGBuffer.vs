// The G-buffer clear: the full-screen quad with the view ray through each
// corner at the far distance. The ray as a direction goes through this
// frame's projection (c70-c73) and through the reprojection into last
// frame's clip space (c74-c77), so that the background moves with the
// camera's rotation only; c78.x is the far distance.
in vec3 a_POSITION0;
in vec2 a_TEXCOORD0;
in vec2 a_TEXCOORD1;

out vec4 v_clip;
out vec4 v_previousClip;

void main()
{
    vec4 position = vec4(a_POSITION0, 1.0);
    gl_Position = vec4(dot(vc[0], position), dot(vc[1], position), dot(vc[2], position), dot(vc[3], position));
    vec4 direction = vec4(a_TEXCOORD1, vc[78].x, 0.0);
    v_clip = vec4(dot(vc[70], direction), dot(vc[71], direction), dot(vc[72], direction), dot(vc[73], direction));
    v_previousClip = vec4(dot(vc[74], direction), dot(vc[75], direction), dot(vc[76], direction),
                          dot(vc[77], direction));
}
