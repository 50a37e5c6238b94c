/*
 * Looks up the GL functions by name through SDL at run time and stores them in the fields of
 * GlApi. load() passes each field with its name to one Loader, which records the names that were
 * not found. A failed lookup does not stop the rest, so one message can list everything the
 * context lacks.
 */
#include "backends/sdl/gl_api.h"

#include <SDL.h>

namespace terminus::sdl {

namespace {

/// Fills one pointer by its GL name, collecting the names the context does not offer.
struct Loader {
  // Refers to the caller's string, so the names are in place as soon as the lookups are done.
  std::string& missing;
  template <class Fn>
  void operator()(Fn& fn, const char* name) {
    // The type comes from the field itself, so its declaration must match the GL function's
    // signature: the cast accepts any pointer type, and a mismatch would show only when called.
    fn = reinterpret_cast<Fn>(SDL_GL_GetProcAddress(name));
    // The separator goes in front of every name but the first, giving "glClear, glFlush".
    if (!fn) missing += (missing.empty() ? "" : ", ") + std::string(name);
  }
};

}  // namespace

// Call it with a GL context current, as SDL requires for these lookups, and before using any of
// the pointers.
bool GlApi::load(std::string& missing) {
  // Emptied first because names are only appended and the result depends on it: text left from an
  // earlier call would read as a failure.
  missing.clear();
  Loader get{missing};
  get(getString, "glGetString");
  get(getIntegerv, "glGetIntegerv");
  get(getError, "glGetError");
  get(viewport, "glViewport");
  get(clearColor, "glClearColor");
  get(clear, "glClear");
  get(enable, "glEnable");
  get(disable, "glDisable");
  get(blendFunc, "glBlendFunc");
  get(depthMask, "glDepthMask");
  get(depthFunc, "glDepthFunc");
  get(pixelStorei, "glPixelStorei");
  get(readPixels, "glReadPixels");
  get(flush, "glFlush");
  get(cullFace, "glCullFace");
  get(frontFace, "glFrontFace");
  get(polygonOffset, "glPolygonOffset");

  get(createShader, "glCreateShader");
  get(shaderSource, "glShaderSource");
  get(compileShader, "glCompileShader");
  get(getShaderiv, "glGetShaderiv");
  get(getShaderInfoLog, "glGetShaderInfoLog");
  get(deleteShader, "glDeleteShader");
  get(createProgram, "glCreateProgram");
  get(attachShader, "glAttachShader");
  get(linkProgram, "glLinkProgram");
  get(getProgramiv, "glGetProgramiv");
  get(getProgramInfoLog, "glGetProgramInfoLog");
  get(deleteProgram, "glDeleteProgram");
  get(useProgram, "glUseProgram");
  get(getUniformLocation, "glGetUniformLocation");
  get(uniform1i, "glUniform1i");
  get(uniform1f, "glUniform1f");
  get(uniform2f, "glUniform2f");
  get(uniform3f, "glUniform3f");
  get(uniform4f, "glUniform4f");
  get(uniformMatrix3fv, "glUniformMatrix3fv");
  get(uniformMatrix4fv, "glUniformMatrix4fv");

  get(genBuffers, "glGenBuffers");
  get(deleteBuffers, "glDeleteBuffers");
  get(bindBuffer, "glBindBuffer");
  get(bufferData, "glBufferData");
  get(genVertexArrays, "glGenVertexArrays");
  get(deleteVertexArrays, "glDeleteVertexArrays");
  get(bindVertexArray, "glBindVertexArray");
  get(enableVertexAttribArray, "glEnableVertexAttribArray");
  get(vertexAttribPointer, "glVertexAttribPointer");
  get(drawArrays, "glDrawArrays");
  get(drawElements, "glDrawElements");
  get(vertexAttribDivisor, "glVertexAttribDivisor");
  get(drawElementsInstanced, "glDrawElementsInstanced");
  get(drawArraysInstanced, "glDrawArraysInstanced");

  get(genFramebuffers, "glGenFramebuffers");
  get(deleteFramebuffers, "glDeleteFramebuffers");
  get(bindFramebuffer, "glBindFramebuffer");
  get(framebufferTexture2D, "glFramebufferTexture2D");
  get(checkFramebufferStatus, "glCheckFramebufferStatus");
  get(drawBuffers, "glDrawBuffers");
  get(readBuffer, "glReadBuffer");

  get(genTextures, "glGenTextures");
  get(deleteTextures, "glDeleteTextures");
  get(bindTexture, "glBindTexture");
  get(activeTexture, "glActiveTexture");
  get(texImage2D, "glTexImage2D");
  get(texParameteri, "glTexParameteri");
  get(generateMipmap, "glGenerateMipmap");
  // On false, the fields named in missing are null, while the others have been filled.
  return missing.empty();
}

}  // namespace terminus::sdl
