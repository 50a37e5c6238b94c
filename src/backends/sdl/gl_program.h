#pragma once
// Shader programs: one source per stage, written for both GLSL ES 3.00 and GLSL 3.30 (the
// window's shaderHeader() supplies the #version line).
#include <string>

#include "backends/sdl/gl_api.h"

namespace terminus::sdl {

/// Compiles and links a program; 0 and the driver's message in `error` when it fails.
GLuint buildProgram(const GlApi& gl, const char* header, const char* vertexSource, const char* fragmentSource,
                    std::string& error);

}  // namespace terminus::sdl
