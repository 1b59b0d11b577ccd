// Opaque geometry into the G-buffer, and water through SolidWater.ps.
// _SKINNED: the CPU-skinned vertex (16-byte elements, same inputs).
// _MOTION_BLUR: this frame's and the last frame's clip positions for the velocity.
in vec3 a_POSITION0;
in vec3 a_NORMAL0;
in vec3 a_TANGENT0;
in vec3 a_BINORMAL0;
in vec2 a_TEXCOORD0;
#if defined(_SKINNED) && defined(_MOTION_BLUR)
// Last frame's skinned position, from stream 2.
in vec3 a_POSITION1;
#endif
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
out vec2 v_uv;
out vec3 v_viewPosition;
out vec3 v_normal;
out vec3 v_tangent;
out vec3 v_binormal;
out vec4 v_color;
out float v_depth;
#ifdef _MOTION_BLUR
out vec4 v_clip;
out vec4 v_previousClip;
#endif

void main()
{
    vec4 model = AnimateVertex(vec4(a_POSITION0, 1.0));
    vec4 world = ModelToDrawWorld(model);
    vec4 view = ViewPosition(world);
    gl_Position = ClipPosition(view);
    v_viewPosition = view.xyz;
    v_depth = LinearDepth(view.z, vc[REG_DEPTH_RANGE].y);
    v_normal = ViewDirection(DirectionToDrawWorld(a_NORMAL0));
    v_tangent = ViewDirection(DirectionToDrawWorld(a_TANGENT0));
    v_binormal = ViewDirection(DirectionToDrawWorld(a_BINORMAL0));
    v_uv = FJT_ANIMATE_UV(0, a_TEXCOORD0, 0.0);
    v_color = InstanceColor();
#ifdef _MOTION_BLUR
    v_clip = gl_Position;
#if defined(_SKINNED)
    v_previousClip = FJT_ROWS(vc, REG_REPROJECTION, AnimateVertex(vec4(a_POSITION1, 1.0)));
#else
    v_previousClip = FJT_ROWS(vc, REG_REPROJECTION, world);
#endif
#endif
}
