// The OpenGL 3.3 core backend. The window build draws straight into the window; otherwise a
// frame goes into an offscreen framebuffer that is then blitted to the window, so screenshots
// read a finished frame at any time and a camera asking for a depth texture gets the
// framebuffer's depth attachment as one.
#include <epoxy/gl.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/io/Log.h"
#include "engine/render/GlShaders.h"
#include "engine/render/MipChain.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderVariant.h"

namespace eng {
namespace {

// The sources are written once; the first lines pick desktop GL 3.3 or OpenGL ES 3.0.
const char* VersionLines() {
  // GLSL wants the version directive ahead of everything else, so Link puts this text before the
  // defines and the source. The ES form adds precision lines because ES fragment shaders have no
  // default precision for floats.
  return epoxy_is_desktop_gl() ? "#version 330 core\n"
                               : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

// Returns the shader name, or 0 after logging the driver's message. The failed shader object is
// deleted here, so a caller has nothing to release for a 0.
GLuint Compile(GLenum type, const std::string& source) {
  GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char info[2048];
    glGetShaderInfoLog(s, sizeof info, nullptr, info);
    log::Error("shader compile failed: {}", info);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Both stages are compiled with the same defines, so a variant keyword is seen by the vertex and
// the fragment shader alike. Returns 0 on any failure, with whatever was created already deleted.
GLuint Link(const char* vertex, const char* fragment, const std::string& defines) {
  GLuint vs = Compile(GL_VERTEX_SHADER, VersionLines() + defines + vertex);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, VersionLines() + defines + fragment);
  if (!vs || !fs) {
    // Both stages are compiled before this test, so errors in each are logged in one go; one of
    // them may still have succeeded and must be freed.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Deleting an attached shader merely marks it: GL frees it once the program goes. After this the
  // program is the one object left to own.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char info[2048];
    glGetProgramInfoLog(p, sizeof info, nullptr, info);
    log::Error("shader link failed: {}", info);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// One corner of an interface quad. The vertex layout set up in Init takes its offsets and stride
// from this struct, so a changed field must be matched there and in the shader's inputs at
// locations 0 to 2.
struct UiVertex {
  glm::vec2 position;
  glm::vec2 uv;
  glm::vec4 color;
};

// GPU copy of one library mesh, filled by GlRenderer::Mesh. `revision` is the library revision
// last uploaded; when it differs from the library's current one, the same buffers are filled
// again.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
  int revision = -1;
  bool faceted = false;  // every triangle's corners share one normal
};

// A linked scene program with its uniform locations. The locations are set only when linking
// succeeded, so they must not be read while `id` is 0.
struct SceneProgram {
  GLuint id = 0;
  GLint view, projection, lightDir, lightColor, ambient, fog, fogColor, mainTex;
};

// Owns every GL object it draws with. Draw runs the scene, particle and interface passes over a
// finished FramePlan, and creates meshes, programs and framebuffers on first need; Warm drives the
// same passes with tiny inputs so that this work happens earlier. All of it, the destructor
// included, needs the GL context to be current.
class GlRenderer final : public Renderer {
 public:
  // Must return true before anything else is called; MakeGlRenderer drops the object otherwise.
  bool Init();
  ~GlRenderer() override;

  std::string_view backend() const override { return "gl"; }
  bool SaveScreenshot(const std::filesystem::path& file) override;
  // Takes effect at the next Draw. Once a frame has been drawn direct, SaveScreenshot refuses
  // until a frame is drawn offscreen again.
  void SetDrawDirect(bool direct) override { direct_ = direct; }
  bool drawsDirect() const override { return direct_; }
  TextureId CreateTexture(int width, int height, const uint8_t* rgba) override;
  TextureId CreateSceneTexture(int width, int height, const uint8_t* rgba) override;
  void UpdateTexture(TextureId id, int width, int height, const uint8_t* rgba) override;
  void DestroyTexture(TextureId id) override;
  glm::ivec2 TextureSize(TextureId id) const override;

 protected:
  void Draw(const DrawList& list, const FramePlan& plan, const FrameRecord& frame) override;
  void Warm(const WarmItem& item) override;

 private:
  void EnsureWarmObjects();
  GLuint ParticleProgram();
  /// The scene program of a variant key, in its textured or untextured form, with the colour
  /// interpolated (smooth meshes) or one per triangle (faceted ones).
  const SceneProgram* Scene(const std::string& variant, bool textured, bool faceted);
  GpuMesh* Mesh(MeshId id);
  void EnsureTarget(glm::ivec2 size, bool depthTexture);
  void EnsureScaledTarget(glm::ivec2 size);
  void DrawParticles(const DrawList& list, const FramePlan& plan, const RenderSettings& s);
  void DrawUi(const DrawList& list, const FramePlan& plan);
  // The interface pass, then the copy to the window of a frame drawn offscreen.
  void DrawUiAndFinish(const DrawList& list, const FramePlan& plan, glm::ivec2 size);
  // GL name for a handle. Handle 0 and unknown or destroyed handles give `white_`, so a draw has a
  // texture bound whatever it was asked for.
  GLuint Texture(TextureId id) const;

  // Keyed by the full keyword string that Scene builds. Scene hands out pointers to the entries;
  // they stay valid as programs are added because map nodes do not move.
  std::map<std::string, SceneProgram> scenePrograms_;
  // Indexed directly by MeshId. It grows on demand, which moves the elements, so a GpuMesh pointer
  // holds only until the next call to Mesh.
  std::vector<GpuMesh> meshes_;
  // One buffer holds the instances of all batches in a frame; each batch reads its own slice
  // through an offset.
  GLuint instanceVbo_ = 0;
  size_t instanceCapacity_ = 0;

  // 0 means not built yet and all bits set means the build failed. Read the program through
  // ParticleProgram, which turns the failure marker back into 0.
  GLuint particleProgram_ = 0, particleVao_ = 0, particleQuad_ = 0, particleVbo_ = 0;
  GLuint uiProgram_ = 0, uiVao_ = 0, uiVbo_ = 0;
  std::vector<UiVertex> uiVertices_;

  struct Tex {
    GLuint id;
    glm::ivec2 size;
    bool mipmapped = false;
  };
  TextureId MakeTexture(int width, int height, const uint8_t* rgba, bool mipmapped);
  std::map<TextureId, Tex> textures_;
  // Starts at 1 because 0 stands for no texture. Handles are not reused after DestroyTexture, so a
  // stale one finds nothing instead of another picture.
  TextureId nextTexture_ = 1;
  // A single white texel bound for untextured draws. Draw also compares against this name to pick
  // the untextured program.
  GLuint white_ = 0;

  // At most one of `depthRb_` and `depthTex_` is non-zero: EnsureTarget clears both, then makes
  // the kind asked for.
  GLuint fbo_ = 0, colorRb_ = 0, depthRb_ = 0, depthTex_ = 0;
  GLuint warmVao_ = 0, warmVbo_ = 0, warmInstances_ = 0;
  GLuint scaledFbo_ = 0, scaledColor_ = 0, scaledDepth_ = 0;
  glm::ivec2 scaledSize_{0};
  TextureId warmTextures_[4] = {}, warmUiTextures_[4] = {};
  bool direct_ = false;    // draw into framebuffer 0 when nothing needs the offscreen one
  bool offscreen_ = true;  // how the current frame is being drawn
  glm::ivec2 targetSize_{0};
  bool targetDepthTexture_ = false;
  // True while `fbo_` holds the latest frame. A direct frame clears it, as the offscreen picture
  // is then out of date or was never made.
  bool hasFrame_ = false;
};

// Needs a current GL context. A false return may leave some objects made; the destructor copes,
// since GL ignores the name 0 when deleting.
bool GlRenderer::Init() {
  const bool desktop = epoxy_is_desktop_gl();
  // epoxy reports the version as ten times the major number plus the minor, so 3.3 reads as 33 and
  // 3.0 as 30.
  if (epoxy_gl_version() < (desktop ? 33 : 30)) {
    log::Error("OpenGL 3.3 or OpenGL ES 3.0 is needed, the context offers {} {}.{}",
               desktop ? "OpenGL" : "OpenGL ES", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
    return false;
  }
  log::Info("renderer: {} / {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  // Only the 2D pass is built here: the first picture may be nothing else. The scene and
  // particle programs are built on first use or by the warm-up.
  uiProgram_ = Link(glsl::kUiVertex, glsl::kUiFragment, "");
  if (!uiProgram_) return false;

  glGenBuffers(1, &instanceVbo_);

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // Particles: one quad, per-instance centre+size and colour.
  const float corners[] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f,  0.5f, 0,
                           -0.5f, -0.5f, 0, 0.5f, 0.5f,  0, -0.5f, 0.5f, 0};
  glGenVertexArrays(1, &particleVao_);
  glBindVertexArray(particleVao_);
  glGenBuffers(1, &particleQuad_);
  glBindBuffer(GL_ARRAY_BUFFER, particleQuad_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
  glGenBuffers(1, &particleVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glEnableVertexAttribArray(3);
  // Four floats are read from the start of ParticleInstance: xyz is `position` and w is `size`.
  // This relies on `size` following `position` directly in the struct.
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), nullptr);
  // A divisor of 1 advances the attribute once per particle rather than once per corner, so the
  // six corners of a quad share one centre, size and colour.
  glVertexAttribDivisor(3, 1);
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                        reinterpret_cast<void*>(offsetof(ParticleInstance, color)));
  glVertexAttribDivisor(4, 1);

  glGenVertexArrays(1, &uiVao_);
  glBindVertexArray(uiVao_);
  glGenBuffers(1, &uiVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glBindVertexArray(0);
  // Reports an error left by any call above, since GL keeps the flag set until it is read.
  return glGetError() == GL_NO_ERROR;
}

GlRenderer::~GlRenderer() {
  for (auto& [key, p] : scenePrograms_) glDeleteProgram(p.id);
  // The failure marker is not a program name, and deleting it would raise a GL error; 0 is
  // silently ignored.
  if (particleProgram_ == ~GLuint(0)) particleProgram_ = 0;
  for (GpuMesh& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  }
  // The warm-up textures are in this map too, as they were made through CreateTexture and
  // CreateSceneTexture, so they need no deletion of their own.
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
  GLuint buffers[] = {instanceVbo_, particleQuad_, particleVbo_, uiVbo_, warmVbo_, warmInstances_};
  glDeleteBuffers(6, buffers);
  GLuint vaos[] = {particleVao_, uiVao_, warmVao_};
  glDeleteVertexArrays(3, vaos);
  glDeleteProgram(particleProgram_);
  glDeleteProgram(uiProgram_);
  glDeleteTextures(1, &white_);
  glDeleteTextures(1, &depthTex_);
  glDeleteRenderbuffers(1, &colorRb_);
  glDeleteRenderbuffers(1, &depthRb_);
  glDeleteFramebuffers(1, &fbo_);
  GLuint scaled[] = {scaledColor_, scaledDepth_};
  glDeleteRenderbuffers(2, scaled);
  glDeleteFramebuffers(1, &scaledFbo_);
}

// The keywords are appended to the variant to make both the cache key and the defines: a variant
// "A" drawn untextured and faceted becomes "A UNTEXTURED FACETED". Null means this form did not
// build.
const SceneProgram* GlRenderer::Scene(const std::string& variant, bool textured, bool faceted) {
  std::string key = variant;
  auto add = [&key](const char* keyword) {
    if (!key.empty()) key += ' ';
    key += keyword;
  };
  if (!textured) add("UNTEXTURED");
  if (faceted) add("FACETED");
  // An entry with id 0 is a remembered failure: it answers null without compiling again.
  if (auto it = scenePrograms_.find(key); it != scenePrograms_.end())
    return it->second.id ? &it->second : nullptr;
  SceneProgram p;
  p.id = Link(glsl::kSceneVertex, glsl::kSceneFragment, VariantDefines(key));
  if (p.id) {
    p.view = glGetUniformLocation(p.id, "uView");
    p.projection = glGetUniformLocation(p.id, "uProjection");
    p.lightDir = glGetUniformLocation(p.id, "uLightDir");
    p.lightColor = glGetUniformLocation(p.id, "uLightColor");
    p.ambient = glGetUniformLocation(p.id, "uAmbient");
    p.fog = glGetUniformLocation(p.id, "uFog");
    p.fogColor = glGetUniformLocation(p.id, "uFogColor");
    p.mainTex = glGetUniformLocation(p.id, "uMainTex");
    log::Debug("scene shader variant \"{}\" compiled", key);
  }
  // A failed variant is remembered too, so a broken shader logs once instead of every frame.
  auto& stored = scenePrograms_[key] = p;
  return stored.id ? &stored : nullptr;
}

// Returns the GPU copy of a mesh, uploading it when it is new or its library revision has changed.
// Null means the library has no data for the id, and Draw skips the batch.
GpuMesh* GlRenderer::Mesh(MeshId id) {
  const MeshLibrary& lib = MeshLibrary::Get();
  const MeshData* data = lib.data(id);
  if (!data) return nullptr;
  // Ids index the vector directly, so asking for id 7 while five meshes are held grows it to
  // eight; the ones in between stay empty until asked for.
  if (id >= static_cast<MeshId>(meshes_.size())) meshes_.resize(id + 1);
  GpuMesh& m = meshes_[id];
  if (m.revision == lib.revision(id)) return &m;
  if (!m.vao) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
  }
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, data->vertices.size() * sizeof(Vertex), data->vertices.data(),
               GL_STATIC_DRAW);
  // The element buffer binding belongs to the vertex array, so this must come while `m.vao` is
  // bound. Draw then needs only the vertex array to find the indices.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, data->indices.size() * sizeof(uint32_t),
               data->indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, uv)));
  // Locations 3 to 6 take the four columns of the model matrix and 7 the colour, each stepping
  // once per instance. Their pointers are not set here, because Draw points them at a different
  // slice of the instance buffer for each batch.
  for (int i = 3; i <= 7; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribDivisor(i, 1);
  }
  glBindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(data->indices.size());
  m.revision = lib.revision(id);
  // Lighting is per vertex from the normal, so a triangle whose corners share a normal has one
  // colour: such meshes skip interpolating it.
  const auto& v = data->vertices;
  const auto& idx = data->indices;
  // A mesh with no indices counts as smooth. The loop stops at the first triangle whose normals
  // are not exactly equal, and an index beyond the vertices also makes the mesh smooth instead of
  // reading out of range.
  m.faceted = !idx.empty();
  for (size_t i = 0; m.faceted && i + 2 < idx.size(); i += 3) {
    const uint32_t a = idx[i], b = idx[i + 1], c = idx[i + 2];
    m.faceted = a < v.size() && b < v.size() && c < v.size() && v[a].normal == v[b].normal &&
                v[a].normal == v[c].normal;
  }
  return &m;
}

// Makes or resizes the offscreen framebuffer. It returns early, binding nothing, when size and
// depth kind already match, so callers must bind `fbo_` themselves.
void GlRenderer::EnsureTarget(glm::ivec2 size, bool depthTexture) {
  if (fbo_ && size == targetSize_ && depthTexture == targetDepthTexture_) return;
  if (!fbo_) glGenFramebuffers(1, &fbo_);
  if (!colorRb_) glGenRenderbuffers(1, &colorRb_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
  // The depth attachment is rebuilt on every change, since it may switch between a texture and a
  // renderbuffer. Whichever of the two does not exist is 0, which GL ignores here.
  glDeleteTextures(1, &depthTex_);
  glDeleteRenderbuffers(1, &depthRb_);
  depthTex_ = depthRb_ = 0;
  if (depthTexture) {
    glGenTextures(1, &depthTex_);
    glBindTexture(GL_TEXTURE_2D, depthTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.x, size.y, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTex_, 0);
  } else {
    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log::Error("offscreen framebuffer incomplete ({}x{})", size.x, size.y);
  targetSize_ = size;
  targetDepthTexture_ = depthTexture;
}

// Target for a scene drawn below full resolution. Its depth is always a renderbuffer. Like
// EnsureTarget, it may return without binding anything.
void GlRenderer::EnsureScaledTarget(glm::ivec2 size) {
  if (scaledFbo_ && size == scaledSize_) return;
  if (!scaledFbo_) {
    glGenFramebuffers(1, &scaledFbo_);
    glGenRenderbuffers(1, &scaledColor_);
    glGenRenderbuffers(1, &scaledDepth_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, scaledFbo_);
  glBindRenderbuffer(GL_RENDERBUFFER, scaledColor_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaledColor_);
  glBindRenderbuffer(GL_RENDERBUFFER, scaledDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scaledDepth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log::Error("scaled framebuffer incomplete ({}x{})", size.x, size.y);
  scaledSize_ = size;
}

GLuint GlRenderer::Texture(TextureId id) const {
  auto it = textures_.find(id);
  return it == textures_.end() ? white_ : it->second.id;
}

// Chooses the target, draws scene and particles into it, stretches a reduced scene to full size,
// then leaves the interface and the copy to the window to DrawUiAndFinish. Each pass sets most of
// the state it needs, because the passes before it leave culling, depth testing and blending
// changed.
void GlRenderer::Draw(const DrawList& list, const FramePlan& plan, const FrameRecord& frame) {
  const RenderSettings& s = RenderSettings::Get();
  const glm::ivec2 size = frame.viewport;
  const bool depthTexture = (frame.camera.depthTextureMode & kDepthTexture) != 0;
  // The offscreen target and its copy to the window cost about 0.6 ms a frame on llvmpipe, with
  // a depth texture attached 3.4 ms: only when the picture is to be read back. No pass samples
  // the camera's depth texture (DEPTH_ON fogs each fragment from its interpolated view depth),
  // so a window frame draws straight to the screen whatever the camera asks; a picture drawn
  // for reading back still carries the depth texture it asks for.
  offscreen_ = !direct_;
  // EnsureTarget has to run before `fbo_` is read, as the name is 0 until the first call creates
  // it; the comma operator guarantees that order. A target of 0 is the window.
  const GLuint finalTarget = offscreen_ ? (EnsureTarget(size, depthTexture), fbo_) : 0;
  if (plan.covered) {  // the interface hides every pixel: no clear, no scene
    glBindFramebuffer(GL_FRAMEBUFFER, finalTarget);
    DrawUiAndFinish(list, plan, size);
    return;
  }
  // Below full scale the 3D part goes into a smaller target, stretched over the frame before
  // the interface is drawn at full resolution on top.
  const glm::ivec2 scene = frame.sceneViewport;
  const bool scaled = scene != size;
  if (scaled) EnsureScaledTarget(scene);
  glBindFramebuffer(GL_FRAMEBUFFER, scaled ? scaledFbo_ : finalTarget);
  glViewport(0, 0, scene.x, scene.y);
  // Clearing obeys both the scissor rectangle and the depth mask, so both are reset before
  // glClear; otherwise part of the old picture or depth could survive.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  const Color& bg = frame.camera.backgroundColor;
  glClearColor(bg.r, bg.g, bg.b, 1.0f);  // the sky: never fogged
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The scene draws into the camera's part of the screen; the interface over all of it.
  const glm::ivec4 area = frame.camera.PixelRect(scene);
  glViewport(area.x, area.y, area.z, area.w);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // see Mesh.cpp: clockwise on screen in a left-handed view
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  // The third component is the fog switch, passed as a float so that one vec3 uniform carries the
  // whole setting.
  const glm::vec3 fog(s.fogStartDistance, s.fogEndDistance, s.fog ? 1.0f : 0.0f);
  if (!plan.instances.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t bytes = plan.instances.size() * sizeof(InstanceData);
    // Grows at least twofold, so a slowly growing scene does not resize every frame. With 80 bytes
    // an instance, going from 100 to 101 instances takes the capacity from 8000 to 16000 bytes
    // rather than 8080. It never shrinks.
    if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    // Orphan the buffer each frame so the driver never waits on last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, plan.instances.data());
  }

  if (!plan.batches.empty()) {
    // Each batch takes one of four programs (textured or not, faceted or not), looked up and
    // set up the first time this frame needs it.
    const SceneProgram* current = nullptr;
    // Starts empty each frame, so a program gets this frame's uniforms the first time it is used.
    // Uniform values stay with their program, so switching back to one later needs only
    // glUseProgram.
    const SceneProgram* programs[2][2] = {};
    auto use = [&](bool textured, bool faceted) {
      const SceneProgram*& p = programs[textured][faceted];
      if (!p) {
        p = Scene(frame.variant, textured, faceted);
        // The faceted form is only a saving: should it not build, the smooth one draws the same.
        if (!p && faceted) p = Scene(frame.variant, textured, false);
        // The slot stays null, so later batches of this form ask Scene again and get the
        // remembered failure cheaply.
        if (!p) return false;
        current = p;
        glUseProgram(p->id);
        glUniformMatrix4fv(p->view, 1, GL_FALSE, glm::value_ptr(plan.view));
        glUniformMatrix4fv(p->projection, 1, GL_FALSE, glm::value_ptr(plan.projection));
        glUniform3fv(p->lightDir, 1, glm::value_ptr(glm::normalize(s.lightDirection)));
        glUniform3fv(p->lightColor, 1, glm::value_ptr(glm::vec3(s.lightColor)));
        glUniform3fv(p->ambient, 1, glm::value_ptr(glm::vec3(s.ambientColor)));
        glUniform3fv(p->fog, 1, glm::value_ptr(fog));
        glUniform4fv(p->fogColor, 1, glm::value_ptr(s.fogColor));
        // Set for untextured programs as well: a uniform the program does not use has location -1,
        // and GL ignores writes to that.
        glUniform1i(p->mainTex, 0);
      } else if (p != current) {
        current = p;
        glUseProgram(p->id);
      }
      return true;
    };
    glActiveTexture(GL_TEXTURE0);
    bool blending = false;
    for (const MeshBatch& b : plan.batches) {
      GpuMesh* mesh = Mesh(b.mesh);
      if (!mesh) continue;
      const GLuint texture = Texture(b.texture);
      // Program choice follows the GL texture actually found, so a batch whose handle no longer
      // exists is drawn untextured instead of sampling the white texel.
      if (!use(texture != white_, mesh->faceted)) continue;
      // The plan lists opaque batches before blended ones, so this switches at most once a frame.
      // Blended surfaces still test depth but do not write it, so they do not hide one another.
      if (b.transparent != blending) {
        blending = b.transparent;
        if (blending) {
          glEnable(GL_BLEND);
          glDepthMask(GL_FALSE);
        } else {
          glDisable(GL_BLEND);
          glDepthMask(GL_TRUE);
        }
      }
      glBindVertexArray(mesh->vao);
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
      // Byte offset of the batch's first instance. GL 3.3 has no base-instance draw, so the
      // attribute pointers are moved instead: a batch starting at instance 10 reads matrices from
      // byte 800 and colours from byte 864.
      const size_t base = size_t(b.first) * sizeof(InstanceData);
      for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + c * sizeof(glm::vec4)));
      glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                            reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
      glBindTexture(GL_TEXTURE_2D, texture);
      glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr, b.count);
    }
    // The last batch may have been blended; both settings go back to the opaque state whichever
    // batch ended the loop.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }

  if (!list.particles.empty()) DrawParticles(list, plan, s);
  if (scaled) {
    // The colour alone is copied, filtered, for instance from 960x540 up to 1920x1080. Depth can
    // stay behind because the interface is drawn without a depth test.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scaledFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, finalTarget);
    glBlitFramebuffer(0, 0, scene.x, scene.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, finalTarget);
  }
  DrawUiAndFinish(list, plan, size);
}

// Expects the final target to be bound already. The viewport is set here because the scene may
// have used a smaller one, and a covered frame comes here without having set any.
void GlRenderer::DrawUiAndFinish(const DrawList& list, const FramePlan& plan, glm::ivec2 size) {
  glViewport(0, 0, size.x, size.y);
  if (!plan.ui.empty()) DrawUi(list, plan);

  glBindVertexArray(0);
  if (!offscreen_) {
    hasFrame_ = false;  // nothing to read back: the window's buffers are the driver's
    return;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Source and destination have the same size, so nearest filtering copies pixel for pixel.
  glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  hasFrame_ = true;
}

GLuint GlRenderer::ParticleProgram() {
  // Built once; a failure is kept (0) and logged by Link once.
  static constexpr GLuint kFailed = ~GLuint(0);
  if (particleProgram_ == 0) {
    particleProgram_ = Link(glsl::kParticleVertex, glsl::kParticleFragment, "");
    if (particleProgram_ == 0) particleProgram_ = kFailed;
  }
  return particleProgram_ == kFailed ? 0 : particleProgram_;
}

// Builds the geometry, the single instance and the eight small textures that Warm draws with. Runs
// once; `warmVao_` marks it done.
void GlRenderer::EnsureWarmObjects() {
  if (warmVao_) return;
  // Two triangles of opposite winding in a corner pixel, one of them facing whatever the cull.
  const Vertex corner[] = {
      {{-1.0f, -1.0f, 0.5f}, {0, 1, 0}, {0, 0}},   {{-0.999f, -1.0f, 0.5f}, {0, 1, 0}, {1, 0}},
      {{-1.0f, -0.999f, 0.5f}, {0, 1, 0}, {0, 1}}, {{-1.0f, -1.0f, 0.5f}, {0, 1, 0}, {0, 0}},
      {{-1.0f, -0.999f, 0.5f}, {0, 1, 0}, {0, 1}}, {{-0.999f, -1.0f, 0.5f}, {0, 1, 0}, {1, 0}}};
  glGenVertexArrays(1, &warmVao_);
  glBindVertexArray(warmVao_);
  glGenBuffers(1, &warmVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, warmVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corner, corner, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, uv)));
  // The defaults, an identity model matrix and white, leave the corners where they are.
  const InstanceData instance;
  glGenBuffers(1, &warmInstances_);
  glBindBuffer(GL_ARRAY_BUFFER, warmInstances_);
  glBufferData(GL_ARRAY_BUFFER, sizeof instance, &instance, GL_STATIC_DRAW);
  // Unlike the library meshes, the warm-up has one fixed instance, so its pointers are set once
  // here and not per draw.
  for (int c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(3 + c);
    glVertexAttribDivisor(3 + c, 1);
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<void*>(c * sizeof(glm::vec4)));
  }
  glEnableVertexAttribArray(7);
  glVertexAttribDivisor(7, 1);
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                        reinterpret_cast<void*>(offsetof(InstanceData, color)));
  glBindVertexArray(0);
  // Textures made as the scene's and the interface's are, in each shape (sides a power of two
  // or not), so their sampling is the same.
  const std::vector<uint8_t> pixels(6 * 6 * 4, 255);
  for (int shape = 0; shape < 4; ++shape) {
    // Bit 0 picks the width and bit 1 the height: shapes 0 to 3 are 4x4, 6x4, 4x6 and 6x6. The
    // pixel buffer is sized for the largest, so it serves all four.
    const int w = shape & 1 ? 6 : 4, h = shape & 2 ? 6 : 4;
    warmTextures_[shape] = CreateSceneTexture(w, h, pixels.data());
    warmUiTextures_[shape] = CreateTexture(w, h, pixels.data());
  }
}

// Does one piece of first-use work ahead of time. A SceneProgram item only compiles and caches;
// the other kinds also issue a real draw with the state a frame would use, as drivers may put off
// part of their work until then.
void GlRenderer::Warm(const WarmItem& item) {
  using Kind = WarmItem::Kind;
  if (item.kind == Kind::SceneProgram) {
    Scene(item.variant, item.textured, item.faceted);
    return;
  }
  EnsureWarmObjects();
  // The framebuffers frames draw into, so the rasteriser's variants are theirs.
  if (item.offscreen && !scaledFbo_) EnsureScaledTarget({8, 8});
  // An offscreen item goes to the scaled target. Any other goes to the window when drawing direct
  // or when no offscreen framebuffer exists yet, and to that framebuffer otherwise.
  glBindFramebuffer(GL_FRAMEBUFFER, item.offscreen ? scaledFbo_ : direct_ || !fbo_ ? 0 : fbo_);
  const glm::ivec2 size = item.offscreen ? scaledSize_ : viewport();
  glViewport(0, 0, size.x, size.y);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, item.textured ? Texture(warmTextures_[item.shape & 3]) : white_);
  const glm::mat4 identity(1.0f);
  if (item.kind == Kind::SceneDraw) {
    // Goes through the same cache as Draw, so a program built here is the one frames later use; a
    // form that failed leaves nothing to draw.
    const SceneProgram* p = Scene(item.variant, item.textured, item.faceted);
    if (!p) return;
    glUseProgram(p->id);
    glUniformMatrix4fv(p->view, 1, GL_FALSE, glm::value_ptr(identity));
    glUniformMatrix4fv(p->projection, 1, GL_FALSE, glm::value_ptr(identity));
    glUniform1i(p->mainTex, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (item.blended) {
      glEnable(GL_BLEND);
      glDepthMask(GL_FALSE);
    }
    glBindVertexArray(warmVao_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, 1);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  } else if (item.kind == Kind::Particles) {
    DrawList list;
    // One tiny particle is enough to run the pass; the default plan supplies identity view and
    // projection matrices.
    list.particles.push_back({glm::vec3(0.0f, 0.0f, 1.0f), 0.001f});
    FramePlan plan;
    if (ParticleProgram()) DrawParticles(list, plan, RenderSettings::Get());
  } else {
    DrawList list;
    const TextureId texture = item.textured ? warmUiTextures_[item.shape & 3] : 0;
    list.ui.push_back({{0.0f, 0.0f, 1.0f, 1.0f}, colors::kWhite, texture});
    FramePlan plan;
    // A hand-made plan with one batch of one quad. For an interface item `blended` is used as the
    // clip flag, so it selects the scissored path here.
    plan.ui.push_back({texture, item.blended, {0, 0, 1, 1}, 0, 1});
    DrawUi(list, plan);
  }
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws all particles in one instanced call, in list order. The depth test and the blend function
// are whatever is in force; Draw sets both beforehand, so scene geometry hides the particles
// behind it.
void GlRenderer::DrawParticles(const DrawList& list, const FramePlan& plan,
                               const RenderSettings& s) {
  if (!ParticleProgram()) return;
  glUseProgram(particleProgram_);
  glUniformMatrix4fv(glGetUniformLocation(particleProgram_, "uView"), 1, GL_FALSE,
                     glm::value_ptr(plan.view));
  glUniformMatrix4fv(glGetUniformLocation(particleProgram_, "uProjection"), 1, GL_FALSE,
                     glm::value_ptr(plan.projection));
  glUniform3f(glGetUniformLocation(particleProgram_, "uFog"), s.fogStartDistance, s.fogEndDistance,
              s.fog ? 1.0f : 0.0f);
  glUniform4fv(glGetUniformLocation(particleProgram_, "uFogColor"), 1, glm::value_ptr(s.fogColor));
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  // New storage every frame, but under the same buffer name, so the attribute pointers recorded in
  // the vertex array by Init stay good.
  glBufferData(GL_ARRAY_BUFFER, list.particles.size() * sizeof(ParticleInstance),
               list.particles.data(), GL_STREAM_DRAW);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  // Left off on return: Draw turns culling on again for the next scene, and the interface pass
  // wants it off too.
  glDisable(GL_CULL_FACE);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(list.particles.size()));
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Uploads every quad of the list, then draws the plan's batches as ranges of them. Quads under a
// covering one are uploaded too, though no batch refers to them, which keeps quad index and vertex
// position in step.
void GlRenderer::DrawUi(const DrawList& list, const FramePlan& plan) {
  uiVertices_.clear();
  for (const UiQuad& q : list.ui) {
    const float x0 = q.rect.x, y0 = q.rect.y, x1 = q.rect.x + q.rect.z, y1 = q.rect.y + q.rect.w;
    // Screen y grows downward; the texture's top row is v1.
    UiVertex tl{{x0, y0}, {q.uv.x, q.uv.w}, q.color}, tr{{x1, y0}, {q.uv.z, q.uv.w}, q.color};
    UiVertex bl{{x0, y1}, {q.uv.x, q.uv.y}, q.color}, br{{x1, y1}, {q.uv.z, q.uv.y}, q.color};
    // Six vertices per quad, without an index buffer; the batch offsets below depend on that
    // number.
    uiVertices_.insert(uiVertices_.end(), {tl, tr, br, tl, br, bl});
  }
  const glm::ivec2 size = lastFrame().viewport;
  glUseProgram(uiProgram_);
  // Bottom is the height and top is 0, so pixel y grows downward as in UiQuad.
  const glm::mat4 ortho = glm::ortho(0.0f, float(size.x), float(size.y), 0.0f, -1.0f, 1.0f);
  glUniformMatrix4fv(glGetUniformLocation(uiProgram_, "uOrtho"), 1, GL_FALSE,
                     glm::value_ptr(ortho));
  glUniform1i(glGetUniformLocation(uiProgram_, "uTex"), 0);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBufferData(GL_ARRAY_BUFFER, uiVertices_.size() * sizeof(UiVertex), uiVertices_.data(),
               GL_STREAM_DRAW);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  for (const UiBatch& b : plan.ui) {
    if (b.clip) {
      glEnable(GL_SCISSOR_TEST);
      // GL measures the scissor rectangle from the bottom left, while `clipRect` counts from the
      // top. In a frame 720 high, a clip at y 100 with height 50 starts at 720 - 150 = 570.
      glScissor(b.clipRect.x, size.y - (b.clipRect.y + b.clipRect.w), b.clipRect.z, b.clipRect.w);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, Texture(b.texture));
    // A batch with `first` 3 and `count` 2 starts at vertex 18 and draws 12.
    glDrawArrays(GL_TRIANGLES, GLint(b.first * 6), GLsizei(b.count * 6));
  }
  // The scissor also cuts blits, so leaving it on would trim the copy to the window that follows
  // in DrawUiAndFinish.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

TextureId GlRenderer::CreateTexture(int width, int height, const uint8_t* rgba) {
  return MakeTexture(width, height, rgba, false);
}

TextureId GlRenderer::CreateSceneTexture(int width, int height, const uint8_t* rgba) {
  return MakeTexture(width, height, rgba, true);
}

TextureId GlRenderer::MakeTexture(int width, int height, const uint8_t* rgba, bool mipmapped) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  // The entry must exist before UpdateTexture is called, since that looks the handle up and reads
  // `mipmapped` from it.
  textures_[nextTexture_] = {tex, {width, height}, mipmapped};
  UpdateTexture(nextTexture_, width, height, rgba);
  return nextTexture_++;
}

// Replaces the whole picture and may change its size; the handle and its mipmapping stay the same.
// An unknown handle or an empty size is ignored. `rgba` must hold width * height * 4 bytes.
void GlRenderer::UpdateTexture(TextureId id, int width, int height, const uint8_t* rgba) {
  auto it = textures_.find(id);
  if (it == textures_.end() || width <= 0 || height <= 0) return;
  TexturesChanged();
  // Rows arrive top first; GL keeps row 0 at v = 0, the bottom, so flip once here.
  std::vector<uint8_t> flipped(size_t(width) * height * 4);
  // Row y goes to height - 1 - y: with three rows, 0 and 2 trade places and 1 stays.
  for (int y = 0; y < height; ++y)
    std::memcpy(&flipped[size_t(height - 1 - y) * width * 4], rgba + size_t(y) * width * 4,
                size_t(width) * 4);
  NoteTexturePixels(id, width, height, rgba);
  glBindTexture(GL_TEXTURE_2D, it->second.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               flipped.data());
  // Only scene textures are seen shrunk; the interface draws its pictures about one to one,
  // and mipmaps of every sprite and label cost the first frames most of their time. The levels
  // are made here rather than by glGenerateMipmap, whose first call on llvmpipe compiles its
  // blit shaders in the middle of a frame.
  if (it->second.mipmapped) {
    // The picture itself is level 0, so the chain is uploaded from level 1 on. It is built from
    // the flipped pixels, which keeps every level the same way up.
    int level = 0;
    for (const MipLevel& m : BuildMipChain(width, height, flipped.data()))
      glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, m.width, m.height, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, m.rgba.data());
    // Without this limit GL would expect levels down to 1x1 and treat a shorter chain as
    // incomplete. It also hides smaller levels left from an earlier, larger picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  it->second.mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  it->second.size = {width, height};
}

// Batches that still name the handle afterwards are drawn with the white texel, through Texture.
void GlRenderer::DestroyTexture(TextureId id) {
  auto it = textures_.find(id);
  if (it == textures_.end()) return;
  glDeleteTextures(1, &it->second.id);
  textures_.erase(it);
  ForgetTexture(id);
}

glm::ivec2 GlRenderer::TextureSize(TextureId id) const {
  auto it = textures_.find(id);
  return it == textures_.end() ? glm::ivec2(0) : it->second.size;
}

// Writes the last offscreen frame as a PNG, making the parent folder if needed. Returns false,
// with a log entry, when there is no such frame or saving fails.
bool GlRenderer::SaveScreenshot(const std::filesystem::path& file) {
  if (!hasFrame_) {
    log::Error("screenshot {}: no frame rendered yet", file.string());
    return false;
  }
  // The size the framebuffer was made with, which is the size of the frame it holds.
  const glm::ivec2 size = targetSize_;
  std::vector<uint8_t> pixels(size_t(size.x) * size.y * 4), rows(pixels.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  const size_t stride = size_t(size.x) * 4;
  // GL returns the bottom row first and the image wants the top row first, so the rows are
  // reversed.
  for (int y = 0; y < size.y; ++y)
    std::memcpy(&rows[size_t(y) * stride], &pixels[size_t(size.y - 1 - y) * stride], stride);
  // The error code keeps a failed folder creation from throwing; the save that follows then fails
  // and is reported.
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // The surface borrows `rows` instead of copying it, so the vector has to outlive the surface.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rows.data(), size.x, size.y, 32,
                                                            int(stride), SDL_PIXELFORMAT_ABGR8888);
  const bool ok = surface && IMG_SavePNG(surface, file.string().c_str()) == 0;
  if (!ok) log::Error("screenshot {} failed: {}", file.string(), SDL_GetError());
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace

// Null when the context is too old or the setup failed. Whatever Init had made by then is released
// by the destructor as `r` goes out of scope.
std::unique_ptr<Renderer> MakeGlRenderer() {
  auto r = std::make_unique<GlRenderer>();
  if (!r->Init()) {
    log::Error("the GL renderer could not start");
    return nullptr;
  }
  return r;
}

}  // namespace eng
