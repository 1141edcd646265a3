#include "engine/render/GlShaders.h"

namespace eng::glsl {

// Fog over view depth. start == end (an exposure flash closing the fog to nothing) means
// everything beyond the start is fog.
#define VIREON_FOG_FUNCTION                                   \
  "uniform vec3 uFog;\n" /* start, end, enabled */            \
  "float FogFactor(float d) {\n"                              \
  "  if (uFog.z < 0.5) return 1.0;\n"                         \
  "  float range = uFog.y - uFog.x;\n"                        \
  "  if (abs(range) < 1e-4) return d < uFog.x ? 1.0 : 0.0;\n" \
  "  return clamp((uFog.y - d) / range, 0.0, 1.0);\n"         \
  "}\n"

// FogFactor split in two for per-fragment fog: the linear part is linear in view depth, so it
// can be interpolated in place of the depth and only clamped per fragment (the same value,
// without a division per pixel). The hard edge of start == end still compares the depth.
#define VIREON_FOG_SPLIT                                         \
  "bool FogHardEdge() { return abs(uFog.y - uFog.x) < 1e-4; }\n" \
  "float FogLinear(float d) {\n"                                 \
  "  if (uFog.z < 0.5) return 1.0;\n"                            \
  "  if (FogHardEdge()) return d;\n"                             \
  "  return (uFog.y - d) / (uFog.y - uFog.x);\n"                 \
  "}\n"                                                          \
  "float FogOfLinear(float v) {\n"                               \
  "  if (uFog.z < 0.5) return 1.0;\n"                            \
  "  if (FogHardEdge()) return v < uFog.x ? 1.0 : 0.0;\n"        \
  "  return clamp(v, 0.0, 1.0);\n"                               \
  "}\n"

// FACETED meshes (every triangle's corners share one normal: cubes, quads) carry one colour
// per triangle, so it is not interpolated: a software rasteriser saves four channels a pixel.
#define VIREON_FACET_COLOR     \
  "#ifdef FACETED\n"           \
  "#define FACET_COLOR flat\n" \
  "#else\n"                    \
  "#define FACET_COLOR\n"      \
  "#endif\n"

// DEPTH_ON takes fog per fragment from the interpolated view depth; DEPTH_OFF (devices without
// depth textures) takes it per vertex. Neither keyword behaves like DEPTH_ON.
#define VIREON_FOG_VARIANT                         \
  "#if defined(DEPTH_OFF) && !defined(DEPTH_ON)\n" \
  "#define FOG_PER_VERTEX 1\n"                     \
  "#endif\n"

const char* const kSceneVertex =
    VIREON_FOG_VARIANT VIREON_FOG_FUNCTION VIREON_FOG_SPLIT VIREON_FACET_COLOR
    "layout(location = 0) in vec3 aPosition;\n"
    "layout(location = 1) in vec3 aNormal;\n"
    "layout(location = 2) in vec2 aUv;\n"
    "layout(location = 3) in vec4 iModel0;\n"
    "layout(location = 4) in vec4 iModel1;\n"
    "layout(location = 5) in vec4 iModel2;\n"
    "layout(location = 6) in vec4 iModel3;\n"
    "layout(location = 7) in vec4 iColor;\n"
    "uniform mat4 uView;\n"
    "uniform mat4 uProjection;\n"
    "uniform vec3 uLightDir;\n"
    "uniform vec3 uLightColor;\n"
    "uniform vec3 uAmbient;\n"
    "out vec2 vUv;\n"
    "FACET_COLOR out vec4 vColor;\n"
    "out float vFogOrDepth;\n"
    "void main() {\n"
    "  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);\n"
    "  vec4 world = model * vec4(aPosition, 1.0);\n"
    "  vec3 n = normalize(mat3(model) * aNormal);\n"
    // Wrapped diffuse: soft, flat-coloured faces with no black sides.
    "  float wrap = clamp(dot(n, -uLightDir) * 0.5 + 0.5, 0.0, 1.0);\n"
    "  vColor = vec4(iColor.rgb * (uAmbient + uLightColor * wrap), iColor.a);\n"
    "  vUv = aUv;\n"
    "  vec4 viewPos = uView * world;\n"
    "#ifdef FOG_PER_VERTEX\n"
    "  vFogOrDepth = FogFactor(viewPos.z);\n"
    "#else\n"
    "  vFogOrDepth = FogLinear(viewPos.z);\n"
    "#endif\n"
    "  gl_Position = uProjection * viewPos;\n"
    "}\n";

const char* const kSceneFragment =
    VIREON_FOG_VARIANT VIREON_FOG_FUNCTION VIREON_FOG_SPLIT VIREON_FACET_COLOR
    "in vec2 vUv;\n"
    "FACET_COLOR in vec4 vColor;\n"
    "in float vFogOrDepth;\n"
    "uniform sampler2D uMainTex;\n"
    "uniform vec4 uFogColor;\n"
    "layout(location = 0) out vec4 oColor;\n"
    "void main() {\n"
    // Untextured materials skip the fetch of the white texel: a quarter of a software
    // rasteriser's frame.
    "#ifdef UNTEXTURED\n"
    "  vec4 c = vColor;\n"
    "#else\n"
    "  vec4 c = texture(uMainTex, vUv) * vColor;\n"
    "#endif\n"
    "#ifdef FOG_PER_VERTEX\n"
    "  float f = vFogOrDepth;\n"
    "#else\n"
    "  float f = FogOfLinear(vFogOrDepth);\n"
    "#endif\n"
    "  oColor = vec4(mix(uFogColor.rgb, c.rgb, f), c.a);\n"
    "}\n";

const char* const kParticleVertex = VIREON_FOG_FUNCTION
    "layout(location = 0) in vec3 aPosition;\n"
    "layout(location = 3) in vec4 iCentreSize;\n"
    "layout(location = 4) in vec4 iColor;\n"
    "uniform mat4 uView;\n"
    "uniform mat4 uProjection;\n"
    "out vec2 vCorner;\n"
    "out vec4 vColor;\n"
    "out float vFog;\n"
    "void main() {\n"
    "  vec4 viewPos = uView * vec4(iCentreSize.xyz, 1.0);\n"
    "  viewPos.xy += aPosition.xy * iCentreSize.w;\n"
    "  vCorner = aPosition.xy * 2.0;\n"
    "  vColor = iColor;\n"
    "  vFog = FogFactor(viewPos.z);\n"
    "  gl_Position = uProjection * viewPos;\n"
    "}\n";

const char* const kParticleFragment =
    "in vec2 vCorner;\n"
    "in vec4 vColor;\n"
    "in float vFog;\n"
    "uniform vec4 uFogColor;\n"
    "layout(location = 0) out vec4 oColor;\n"
    "void main() {\n"
    "  float edge = 1.0 - smoothstep(0.6, 1.0, length(vCorner));\n"
    "  oColor = vec4(mix(uFogColor.rgb, vColor.rgb, vFog), vColor.a * edge);\n"
    "}\n";

const char* const kUiVertex =
    "layout(location = 0) in vec2 aPosition;\n"
    "layout(location = 1) in vec2 aUv;\n"
    "layout(location = 2) in vec4 aColor;\n"
    "uniform mat4 uOrtho;\n"
    "out vec2 vUv;\n"
    "out vec4 vColor;\n"
    "void main() {\n"
    "  vUv = aUv;\n"
    "  vColor = aColor;\n"
    "  gl_Position = uOrtho * vec4(aPosition, 0.0, 1.0);\n"
    "}\n";

const char* const kUiFragment =
    "in vec2 vUv;\n"
    "in vec4 vColor;\n"
    "uniform sampler2D uTex;\n"
    "layout(location = 0) out vec4 oColor;\n"
    "void main() { oColor = texture(uTex, vUv) * vColor; }\n";

}  // namespace eng::glsl
