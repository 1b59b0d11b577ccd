// The G-buffer clear: the full-screen quad with the view ray through each
// corner at the far distance. The ray as a direction goes through this
// frame's projection (c70-c73) and through the reprojection into last
// frame's clip space (c74-c77), so that the background moves with the
// camera's rotation only; c78.x is the far distance.
#define CLEAR_PROJECTION 70
#define CLEAR_REPROJECTION 74
#define CLEAR_FAR 78

in vec3 a_POSITION0;
in vec2 a_TEXCOORD0;
in vec2 a_TEXCOORD1;

out vec4 v_clip;
out vec4 v_previousClip;

void main()
{
    vec4 position = vec4(a_POSITION0, 1.0);
    gl_Position = FJT_ROWS(vc, REG_WORLD_VIEW_PROJECTION, position);
    vec4 direction = vec4(a_TEXCOORD1, vc[CLEAR_FAR].x, 0.0);
    v_clip = FJT_ROWS(vc, CLEAR_PROJECTION, direction);
    v_previousClip = FJT_ROWS(vc, CLEAR_REPROJECTION, direction);
}
