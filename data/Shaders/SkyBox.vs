// The sky cube around the camera: its corners' directions pick the texels.
in vec3 a_POSITION0;
in vec3 a_NORMAL0;

out vec3 v_direction;

void main()
{
    gl_Position = FJT_ROWS(vc, REG_WORLD_VIEW_PROJECTION, vec4(a_POSITION0, 1.0));
    v_direction = a_NORMAL0;
}
