#pragma once
// Shader sources. Written for GLSL 3.30 core using only what GLSL ES 3.00 also has, so an ES
// build swaps the first line for "#version 300 es" plus precision statements.
namespace eng::glsl {

extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace eng::glsl
