// Lit blended surfaces: models, and the 24-byte vertex of rays and
// particles (position, colour, one texture coordinate), whose missing normal
// faces the camera. c70-c73 take clip space to the texels of DEPTH_RT, c74
// is the fog colour, c75 and c76 the fog constants.
in vec3 a_POSITION0;
in vec4 a_COLOR0;
in vec2 a_TEXCOORD0;
in vec3 a_NORMAL0;
#ifdef _NEEDS_TANGENT_SPACE
in vec3 a_TANGENT0;
in vec3 a_BINORMAL0;
#endif
#ifdef _INSTANCING
// The instance record: the columns of its world matrix, then its colour.
in vec4 a_TEXCOORD4;
in vec4 a_TEXCOORD5;
in vec4 a_TEXCOORD6;
in vec4 a_TEXCOORD7;
in vec4 a_COLOR1;
#endif

out vec2 v_uv;
out vec4 v_color;
out vec3 v_viewPosition;
out vec3 v_normal;
out vec3 v_tangent;
out vec3 v_binormal;
out vec4 v_screen;
out float v_fog;
out vec4 v_fogColor;
out float v_depth;

vec3 ToDrawWorld(vec3 v, float w)
{
#ifdef _INSTANCING
    vec4 p = vec4(v, w);
    return (a_TEXCOORD4 * p.x + a_TEXCOORD5 * p.y + a_TEXCOORD6 * p.z + a_TEXCOORD7 * p.w).xyz;
#else
    return v;
#endif
}

void main()
{
    vec4 world = vec4(ToDrawWorld(a_POSITION0, 1.0), 1.0);
    vec4 view = FJT_ROWS(vc, REG_WORLD_VIEW, world);
    gl_Position = FJT_ROWS(vc, REG_PROJECTION, view);
    mat4 worldView = FJT_MATRIX(vc, REG_WORLD_VIEW);
    vec3 normal = (worldView * vec4(ToDrawWorld(a_NORMAL0, 0.0), 0.0)).xyz;
    v_normal = dot(normal, normal) > 1e-8 ? normal : -view.xyz;
#ifdef _NEEDS_TANGENT_SPACE
    v_tangent = (worldView * vec4(ToDrawWorld(a_TANGENT0, 0.0), 0.0)).xyz;
    v_binormal = (worldView * vec4(ToDrawWorld(a_BINORMAL0, 0.0), 0.0)).xyz;
#else
    v_tangent = vec3(1.0, 0.0, 0.0);
    v_binormal = vec3(0.0, 1.0, 0.0);
#endif
    v_viewPosition = view.xyz;
    v_uv = FJT_ANIMATE_UV(0, a_TEXCOORD0, 0.0);
    v_color = a_COLOR0;
#ifdef _INSTANCING
    v_color *= a_COLOR1;
#endif
    v_screen = FJT_ROWS(vc, 70, gl_Position);
    v_fog = FogAmount(view.xyz, vc[75], vc[76]);
    v_fogColor = vc[74];
    v_depth = LinearDepth(view.z, vc[REG_DEPTH_RANGE].y);
}
