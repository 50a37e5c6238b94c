/*
 * Builds a GL program from a vertex and a fragment source in the current context: each stage is
 * compiled with a shared header in front, then the two are linked and the program's id goes to the
 * caller, who must delete it. A failed step deletes the GL objects made so far and returns 0, with
 * the driver's log in error.
 */
#include "backends/sdl/gl_program.h"

#include <vector>

namespace terminus::sdl {

namespace {

/// The info log of a shader or program, read through the matching pair of GL calls.
template <class GetIv, class GetLog>
std::string infoLog(GLuint id, GetIv getIv, GetLog getLog) {
  GLint length = 0;
  getIv(id, GL_INFO_LOG_LENGTH, &length);
  // GL counts the closing null in the length, so 0 or 1 means there is no message; one zeroed byte
  // still makes log.data() a valid empty string.
  std::vector<char> log(size_t(length > 1 ? length : 1), '\0');
  getLog(id, GLsizei(log.size()), nullptr, log.data());
  return log.data();
}

GLuint compile(const GlApi& gl, GLenum stage, const char* header, const char* source, std::string& error) {
  GLuint shader = gl.createShader(stage);
  // The header goes first because GLSL wants #version ahead of any other code; the null length
  // array tells GL that both strings end in a null.
  const char* parts[] = {header, source};
  gl.shaderSource(shader, 2, parts, nullptr);
  gl.compileShader(shader);
  GLint ok = 0;
  gl.getShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
            " shader: " + infoLog(shader, gl.getShaderiv, gl.getShaderInfoLog);
    gl.deleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint buildProgram(const GlApi& gl, const char* header, const char* vertexSource, const char* fragmentSource,
                    std::string& error) {
  GLuint vs = compile(gl, GL_VERTEX_SHADER, header, vertexSource, error);
  if (!vs) return 0;
  GLuint fs = compile(gl, GL_FRAGMENT_SHADER, header, fragmentSource, error);
  if (!fs) {
    gl.deleteShader(vs);
    return 0;
  }
  GLuint program = gl.createProgram();
  gl.attachShader(program, vs);
  gl.attachShader(program, fs);
  gl.linkProgram(program);
  // The program keeps what it linked; the stage objects can go now.
  gl.deleteShader(vs);
  gl.deleteShader(fs);
  GLint ok = 0;
  gl.getProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    error = "link: " + infoLog(program, gl.getProgramiv, gl.getProgramInfoLog);
    gl.deleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace terminus::sdl
