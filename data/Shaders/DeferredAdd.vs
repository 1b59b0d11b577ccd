// The additive pass after deferred lighting; c70-c73 take clip space to the
// texels of NORMAL_RT, where the G-buffer is read back.
in vec3 a_POSITION0;
in vec3 a_NORMAL0;
in vec3 a_TANGENT0;
in vec3 a_BINORMAL0;
in vec2 a_TEXCOORD0;
#ifdef _INSTANCING
// The instance record: the columns of its world matrix, then its colour.
in vec4 a_TEXCOORD4;
in vec4 a_TEXCOORD5;
in vec4 a_TEXCOORD6;
in vec4 a_TEXCOORD7;
in vec4 a_COLOR1;
#endif

// Model space to the world of the draw: the instance's matrix when instanced.
vec4 ModelToDrawWorld(vec4 p)
{
#ifdef _INSTANCING
    return vec4((a_TEXCOORD4 * p.x + a_TEXCOORD5 * p.y + a_TEXCOORD6 * p.z + a_TEXCOORD7 * p.w).xyz, 1.0);
#else
    return p;
#endif
}

vec3 DirectionToDrawWorld(vec3 d)
{
#ifdef _INSTANCING
    return a_TEXCOORD4.xyz * d.x + a_TEXCOORD5.xyz * d.y + a_TEXCOORD6.xyz * d.z;
#else
    return d;
#endif
}

vec4 InstanceColor()
{
#ifdef _INSTANCING
    return a_COLOR1;
#else
    return vec4(1.0);
#endif
}

// Wind: c56 (direction x, z, intensity, phase) sways a vertex by its height.
vec4 AnimateVertex(vec4 p)
{
#ifdef _USE_VERTEX_ANIM
    vec4 wind = vc[REG_WIND];
    float sway = sin(wind.w + dot(p.xz, vec2(0.37, 0.23))) * wind.z * 0.05 * max(p.y, 0.0);
    p.xz += wind.xy * sway;
#endif
    return p;
}

vec4 ViewPosition(vec4 p) { return FJT_ROWS(vc, REG_WORLD_VIEW, p); }
vec4 ClipPosition(vec4 viewPosition) { return FJT_ROWS(vc, REG_PROJECTION, viewPosition); }
vec3 ViewDirection(vec3 d) { return (FJT_MATRIX(vc, REG_WORLD_VIEW) * vec4(d, 0.0)).xyz; }
out vec2 v_uv;
out vec3 v_viewPosition;
out vec3 v_normal;
out vec4 v_screen;
out vec4 v_color;

void main()
{
    vec4 world = ModelToDrawWorld(AnimateVertex(vec4(a_POSITION0, 1.0)));
    vec4 view = ViewPosition(world);
    gl_Position = ClipPosition(view);
    v_viewPosition = view.xyz;
    v_normal = ViewDirection(DirectionToDrawWorld(a_NORMAL0));
    v_uv = FJT_ANIMATE_UV(0, a_TEXCOORD0, 0.0);
    v_screen = FJT_ROWS(vc, 70, gl_Position);
    v_color = InstanceColor();
}
