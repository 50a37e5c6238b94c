#pragma once
// GlApi: the OpenGL functions the windowed backend uses, loaded at run time through
// SDL_GL_GetProcAddress. The set is the common ground of OpenGL ES 3.0 and desktop
// OpenGL 3.3 core (same names, same meaning), so one binary drives either context: the
// GLES3 header gives the types and constants only, never a link-time prototype.
#include <string>

#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>

namespace terminus::sdl {

struct GlApi {
  /// Fills every pointer from the current context. False, with the names that are
  /// missing in `missing`, when the context lacks any of them.
  bool load(std::string& missing);

  // -- state and frame ----------------------------------------------------------------
  PFNGLGETSTRINGPROC getString = nullptr;
  PFNGLGETINTEGERVPROC getIntegerv = nullptr;
  PFNGLGETERRORPROC getError = nullptr;
  PFNGLVIEWPORTPROC viewport = nullptr;
  PFNGLCLEARCOLORPROC clearColor = nullptr;
  PFNGLCLEARPROC clear = nullptr;
  PFNGLENABLEPROC enable = nullptr;
  PFNGLDISABLEPROC disable = nullptr;
  PFNGLBLENDFUNCPROC blendFunc = nullptr;
  PFNGLDEPTHMASKPROC depthMask = nullptr;
  PFNGLDEPTHFUNCPROC depthFunc = nullptr;
  PFNGLPIXELSTOREIPROC pixelStorei = nullptr;
  PFNGLREADPIXELSPROC readPixels = nullptr;
  PFNGLFLUSHPROC flush = nullptr;
  PFNGLCULLFACEPROC cullFace = nullptr;
  PFNGLFRONTFACEPROC frontFace = nullptr;
  PFNGLPOLYGONOFFSETPROC polygonOffset = nullptr;

  // -- shaders ------------------------------------------------------------------------
  PFNGLCREATESHADERPROC createShader = nullptr;
  PFNGLSHADERSOURCEPROC shaderSource = nullptr;
  PFNGLCOMPILESHADERPROC compileShader = nullptr;
  PFNGLGETSHADERIVPROC getShaderiv = nullptr;
  PFNGLGETSHADERINFOLOGPROC getShaderInfoLog = nullptr;
  PFNGLDELETESHADERPROC deleteShader = nullptr;
  PFNGLCREATEPROGRAMPROC createProgram = nullptr;
  PFNGLATTACHSHADERPROC attachShader = nullptr;
  PFNGLLINKPROGRAMPROC linkProgram = nullptr;
  PFNGLGETPROGRAMIVPROC getProgramiv = nullptr;
  PFNGLGETPROGRAMINFOLOGPROC getProgramInfoLog = nullptr;
  PFNGLDELETEPROGRAMPROC deleteProgram = nullptr;
  PFNGLUSEPROGRAMPROC useProgram = nullptr;
  PFNGLGETUNIFORMLOCATIONPROC getUniformLocation = nullptr;
  PFNGLUNIFORM1IPROC uniform1i = nullptr;
  PFNGLUNIFORM1FPROC uniform1f = nullptr;
  PFNGLUNIFORM2FPROC uniform2f = nullptr;
  PFNGLUNIFORM3FPROC uniform3f = nullptr;
  PFNGLUNIFORM4FPROC uniform4f = nullptr;
  PFNGLUNIFORMMATRIX3FVPROC uniformMatrix3fv = nullptr;
  PFNGLUNIFORMMATRIX4FVPROC uniformMatrix4fv = nullptr;

  // -- buffers and vertex arrays --------------------------------------------------------
  PFNGLGENBUFFERSPROC genBuffers = nullptr;
  PFNGLDELETEBUFFERSPROC deleteBuffers = nullptr;
  PFNGLBINDBUFFERPROC bindBuffer = nullptr;
  PFNGLBUFFERDATAPROC bufferData = nullptr;
  PFNGLGENVERTEXARRAYSPROC genVertexArrays = nullptr;
  PFNGLDELETEVERTEXARRAYSPROC deleteVertexArrays = nullptr;
  PFNGLBINDVERTEXARRAYPROC bindVertexArray = nullptr;
  PFNGLENABLEVERTEXATTRIBARRAYPROC enableVertexAttribArray = nullptr;
  PFNGLVERTEXATTRIBPOINTERPROC vertexAttribPointer = nullptr;
  PFNGLDRAWARRAYSPROC drawArrays = nullptr;
  PFNGLDRAWELEMENTSPROC drawElements = nullptr;
  PFNGLVERTEXATTRIBDIVISORPROC vertexAttribDivisor = nullptr;
  PFNGLDRAWELEMENTSINSTANCEDPROC drawElementsInstanced = nullptr;
  PFNGLDRAWARRAYSINSTANCEDPROC drawArraysInstanced = nullptr;

  // -- framebuffers (the shadow map) ------------------------------------------------------
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
  PFNGLDRAWBUFFERSPROC drawBuffers = nullptr;
  PFNGLREADBUFFERPROC readBuffer = nullptr;

  // -- textures -------------------------------------------------------------------------
  PFNGLGENTEXTURESPROC genTextures = nullptr;
  PFNGLDELETETEXTURESPROC deleteTextures = nullptr;
  PFNGLBINDTEXTUREPROC bindTexture = nullptr;
  PFNGLACTIVETEXTUREPROC activeTexture = nullptr;
  PFNGLTEXIMAGE2DPROC texImage2D = nullptr;
  PFNGLTEXPARAMETERIPROC texParameteri = nullptr;
  PFNGLGENERATEMIPMAPPROC generateMipmap = nullptr;
};

}  // namespace terminus::sdl
