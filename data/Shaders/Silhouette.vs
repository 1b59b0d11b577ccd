// Silhouettes of objects behind others (list 6).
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

// Wind: c56 (direction x, z, intensity, phase) sways a vertex. The mesh's
// mode in c29.w says by what: 0 its height over the mesh height, reaching as
// far as the mesh radius (c58: height, radius, 1 / height, 1 / radius); 1 its
// height; 2 the whole mesh alike.
vec4 AnimateVertex(vec4 p)
{
#ifdef _USE_VERTEX_ANIM
    vec4 wind = vc[REG_WIND];
    float mode = vc[29].w;
    float bend = max(p.y, 0.0);
    if (mode < 0.5)
        bend = clamp(p.y * vc[58].z, 0.0, 1.0) * vc[58].y;
    else if (mode > 1.5)
        bend = 1.0;
    float sway = sin(wind.w + dot(p.xz, vec2(0.37, 0.23))) * wind.z * 0.05 * bend;
    p.xz += wind.xy * sway;
#endif
    return p;
}

vec4 ViewPosition(vec4 p) { return FJT_ROWS(vc, REG_WORLD_VIEW, p); }
vec4 ClipPosition(vec4 viewPosition) { return FJT_ROWS(vc, REG_PROJECTION, viewPosition); }
vec3 ViewDirection(vec3 d) { return (FJT_MATRIX(vc, REG_WORLD_VIEW) * vec4(d, 0.0)).xyz; }
out vec3 v_normal;
out vec3 v_viewPosition;

void main()
{
    vec4 world = ModelToDrawWorld(AnimateVertex(vec4(a_POSITION0, 1.0)));
    vec4 view = ViewPosition(world);
    gl_Position = ClipPosition(view);
    v_normal = ViewDirection(DirectionToDrawWorld(a_NORMAL0));
    v_viewPosition = view.xyz;
}
