// The GL device's shaders, the programs that pairs of them link into, and the
// constant registers shadowed on the CPU.

#include "platform/gfx/GlDeviceImpl.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Platform::Gfx {

// Wraps the source with BuildShaderText and hands the result to CompileText, so the id stands for
// the complete text, defines included.
ShaderId CGlDevice::CompileShader(EShaderStage stage, const char* source, std::size_t length, const char* defines,
                                  std::string* log)
{
    if (!source) {
        if (log)
            *log = "no source";
        return ShaderId::None;
    }
    const std::string text = BuildShaderText(stage, defines, source, length);
    return CompileText(stage, text.data(), text.size(), log);
}

// Gives back the whole built text, not the caller's source. The bytes have no terminator and can
// be passed to CreateShaderFromCode for the same stage.
bool CGlDevice::GetShaderCode(ShaderId id, std::vector<std::uint8_t>& code)
{
    const SGlShader* shader = shaders.Find(Raw(id));
    if (!shader)
        return false;
    code.assign(shader->code.begin(), shader->code.end());
    return true;
}

// Takes text that already has its prelude and epilogue, so it goes to CompileText without being
// wrapped a second time. Text for the other stage fails the marker check and yields None.
ShaderId CGlDevice::CreateShaderFromCode(EShaderStage stage, const void* code, std::size_t bytes)
{
    const auto* text = static_cast<const char*>(code);
    if (!IsShaderText(stage, text, bytes))
        return ShaderId::None;
    return CompileText(stage, text, bytes, nullptr);
}

// Compiles the text and registers the result under one id. A pixel shader can own two GL objects:
// the full one and a variant without the alpha test's discard, from which ResolveProgram chooses.
ShaderId CGlDevice::CompileText(EShaderStage stage, const char* text, std::size_t bytes, std::string* log)
{
    if (bytes > kMaxObjectBytes || !CanCreate("CompileShader"))
        return ShaderId::None;
    auto shader = std::make_unique<SGlShader>();
    shader->stage = stage;
    // The copy outlives the call, because GetShaderCode returns it.
    shader->code.assign(text, bytes);
    shader->name = gl.CreateShader(stage == EShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    if (shader->name == 0) {
        ReportGfxError("GL makes no shader object");
        if (log)
            *log = "no shader object";
        return ShaderId::None;
    }
    const GLchar* sources[1] = {shader->code.c_str()};
    const GLint lengths[1] = {static_cast<GLint>(shader->code.size())};
    gl.ShaderSource(shader->name, 1, sources, lengths);
    gl.CompileShader(shader->name);
    GLint status = 0;
    gl.GetShaderiv(shader->name, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        GLint logLength = 0;
        gl.GetShaderiv(shader->name, GL_INFO_LOG_LENGTH, &logLength);
        // At least one byte is allocated, so a driver that reports a log length of 0 still gets a
        // valid buffer.
        std::string message(static_cast<std::size_t>(std::max(logLength, 1)), '\0');
        gl.GetShaderInfoLog(shader->name, std::max(logLength, 1), nullptr, message.data());
        gl.DeleteShader(shader->name);
        // Going through c_str() ends the text at the first zero byte and drops the padding behind
        // it.
        if (log)
            *log = message.c_str();
        return ShaderId::None;
    }
    if (stage == EShaderStage::Pixel) {
        // The variant is optional. If the epilogue is not found, or the object cannot be made or
        // compiled, plainName is left unset and the full shader serves both cases.
        const std::string plain = WithoutAlphaTest(text, bytes);
        if (const GLuint plainName = plain.empty() ? 0 : gl.CreateShader(GL_FRAGMENT_SHADER); plainName != 0) {
            const GLchar* plainSources[1] = {plain.c_str()};
            const GLint plainLengths[1] = {static_cast<GLint>(plain.size())};
            gl.ShaderSource(plainName, 1, plainSources, plainLengths);
            gl.CompileShader(plainName);
            GLint plainStatus = 0;
            gl.GetShaderiv(plainName, GL_COMPILE_STATUS, &plainStatus);
            if (plainStatus == GL_TRUE)
                shader->plainName = plainName;
            else
                gl.DeleteShader(plainName);
        }
    }
    FinishIfLoader();
    // The names are copied out before the move, since shader is empty afterwards and they are
    // still needed when the table refuses the entry.
    const GLuint name = shader->name;
    const GLuint plainName = shader->plainName;
    const ShaderId id{shaders.Add(std::move(shader))};
    if (id == ShaderId::None) {
        gl.DeleteShader(name);
        if (plainName)
            gl.DeleteShader(plainName);
    }
    return id;
}

void CGlDevice::ReleaseShader(ShaderId id)
{
    // An unknown id is ignored. When DeferRelease takes the id, the shader must stay in the table,
    // so nothing is destroyed here.
    if (!shaders.Find(Raw(id)) || DeferRelease(EDeadKind::Shader, Raw(id)))
        return;
    DestroyShader(Raw(id));
}

// Removes the shader from the table first, then deletes its GL objects and each cached program
// whose key holds the id. A later shader under the same id could otherwise be served an old
// program.
void CGlDevice::DestroyShader(std::uint32_t id)
{
    std::unique_ptr<SGlShader> shader = shaders.Remove(id);
    if (!shader)
        return;
    gl.DeleteShader(shader->name);
    if (shader->plainName)
        gl.DeleteShader(shader->plainName);
    // Programs made with it go too; the bound one is resolved again.
    for (auto it = programs.begin(); it != programs.end();) {
        if (std::get<0>(it->first) == id || std::get<1>(it->first) == id) {
            // GL may hand the deleted name out again. Forgetting it here keeps ResolveProgram from
            // taking a new program with that name for one already in use.
            if (currentProgram == it->second.name)
                currentProgram = 0;
            // This points into the map entry that is about to be erased.
            if (program == &it->second)
                program = nullptr;
            gl.DeleteProgram(it->second.name);
            it = programs.erase(it);
        } else {
            ++it;
        }
    }
    programDirty = true;
}

// Only notes the choice. Linking waits until ResolveProgram, so setting both shaders in turn does
// not link the pair in between.
void CGlDevice::SetVertexShader(ShaderId shader)
{
    if (shader != vertexShader) {
        vertexShader = shader;
        programDirty = true;
    }
}

void CGlDevice::SetPixelShader(ShaderId shader)
{
    if (shader != pixelShader) {
        pixelShader = shader;
        programDirty = true;
    }
}

// Writes whole four-float registers into the CPU copy and widens the stage's dirty range;
// UploadConstants sends it later. A range that goes past the limit is refused entirely: with 256
// registers, start 250 takes 6 vectors but not 7.
bool CGlDevice::SetShaderConstantF(EShaderStage stage, std::uint32_t start, const float* values,
                                   std::uint32_t vec4Count)
{
    const int index = stage == EShaderStage::Vertex ? 0 : 1;
    const std::uint32_t limit = index == 0 ? kVertexConstantCount : kPixelConstantCount;
    // The sum is made in 64 bits, so a huge start cannot wrap round and pass the test.
    if (!values || std::uint64_t(start) + vec4Count > limit)
        return false;
    if (vec4Count == 0)
        return true;
    float* target = index == 0 ? vertexConstants : pixelConstants;
    std::memcpy(target + std::size_t(start) * 4, values, std::size_t(vec4Count) * 16);
    // An empty range has high at or below low. Otherwise the two ranges merge into one that spans
    // both: writes to 4..5 and then to 20 leave low 4 and high 21. The registers between are sent
    // again with the values they already have.
    if (dirtyHigh[index] <= dirtyLow[index]) {
        dirtyLow[index] = start;
        dirtyHigh[index] = start + vec4Count;
    } else {
        dirtyLow[index] = std::min(dirtyLow[index], start);
        dirtyHigh[index] = std::max(dirtyHigh[index], start + vec4Count);
    }
    return true;
}

// Integer registers have one flag per stage instead of a range, so any write makes UploadConstants
// send the stage's whole array.
bool CGlDevice::SetShaderConstantI(EShaderStage stage, std::uint32_t start, const std::int32_t* values,
                                   std::uint32_t int4Count)
{
    const int index = stage == EShaderStage::Vertex ? 0 : 1;
    if (!values || std::uint64_t(start) + int4Count > kIntConstantCount)
        return false;
    std::memcpy(intConstants[index] + std::size_t(start) * 4, values, std::size_t(int4Count) * 16);
    intDirty[index] = true;
    return true;
}

// Boolean registers live behind the integer ones in the same array, matching the shader's block.
// Each takes a full four-integer slot and uses only its first component: with 16 integer
// registers, boolean 2 lands at element (16 + 2) * 4 = 72.
bool CGlDevice::SetShaderConstantB(EShaderStage stage, std::uint32_t start, const std::int32_t* values,
                                   std::uint32_t count)
{
    const int index = stage == EShaderStage::Vertex ? 0 : 1;
    if (!values || std::uint64_t(start) + count > kBoolConstantCount)
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
        intConstants[index][(kIntConstantCount + start + i) * 4] = values[i] ? 1 : 0;
    intDirty[index] = true;
    return true;
}

// Finds or links the program for the current shaders and alpha-test state, and makes it the one in
// use. Links that fail are cached as well, so a bad pair is reported once and then yields null
// without linking again. The pointer refers to a map entry and lasts until DestroyShader erases
// it.
SGlProgram* CGlDevice::ResolveProgram()
{
    // Part of the key because the two settings may use different pixel shader objects.
    const bool alphaTest = stateBlock.alphaTest[0] != 0;
    const auto key = std::make_tuple(Raw(vertexShader), Raw(pixelShader), alphaTest);
    auto it = programs.find(key);
    if (it == programs.end()) {
        GLuint vs = 0;
        GLuint ps = 0;
        const SGlShader* vertex = shaders.Find(std::get<0>(key));
        const SGlShader* pixel = shaders.Find(std::get<1>(key));
        // A vertex shader is required. Nothing is cached on this path, so a later call looks the
        // shader up again.
        if (!vertex || vertex->stage != EShaderStage::Vertex)
            return nullptr;
        vs = vertex->name;
        // A missing pixel shader is allowed, and the program is then linked from the vertex shader
        // alone.
        if (pixel && pixel->stage == EShaderStage::Pixel)
            ps = !alphaTest && pixel->plainName ? pixel->plainName : pixel->name;
        SGlProgram linkedProgram;
        // Filling each byte with ones gives -1 in every entry, the mark for an attribute the
        // program lacks.
        std::memset(linkedProgram.attributes, -1, sizeof(linkedProgram.attributes));
        linkedProgram.name = gl.CreateProgram();
        gl.AttachShader(linkedProgram.name, vs);
        if (ps)
            gl.AttachShader(linkedProgram.name, ps);
        gl.LinkProgram(linkedProgram.name);
        GLint status = 0;
        gl.GetProgramiv(linkedProgram.name, GL_LINK_STATUS, &status);
        linkedProgram.linked = status == GL_TRUE;
        if (!linkedProgram.linked) {
            GLint logLength = 0;
            gl.GetProgramiv(linkedProgram.name, GL_INFO_LOG_LENGTH, &logLength);
            std::string message(static_cast<std::size_t>(std::max(logLength, 1)), '\0');
            gl.GetProgramInfoLog(linkedProgram.name, std::max(logLength, 1), nullptr, message.data());
            ReportGfxError("shaders %u and %u do not link: %s", std::get<0>(key), std::get<1>(key), message.c_str());
        } else {
            // The order must follow the binding constants, because the loop index is used as the
            // binding number.
            const char* blockNames[kBlockBindingCount] = {kVertexConstantBlock, kPixelConstantBlock, kVertexIntBlock,
                                                          kPixelIntBlock, kStateBlock};
            for (unsigned i = 0; i < kBlockBindingCount; ++i) {
                const GLuint index = gl.GetUniformBlockIndex(linkedProgram.name, blockNames[i]);
                // A block can be absent: a program without a pixel shader has neither pixel block.
                if (index != GL_INVALID_INDEX)
                    gl.UniformBlockBinding(linkedProgram.name, index, i);
            }
            // Uniform1i writes to the program in use, so this one must be bound before the sampler
            // units are set.
            gl.UseProgram(linkedProgram.name);
            currentProgram = linkedProgram.name;
            for (std::uint32_t stage = 0; stage < kMaxTextureStages; ++stage) {
                // Makes the names s0, s1 and so on. The single digit holds for stages 0 to 9.
                const char name[3] = {'s', static_cast<char>('0' + stage), 0};
                const GLint location = gl.GetUniformLocation(linkedProgram.name, name);
                if (location >= 0)
                    gl.Uniform1i(location, static_cast<GLint>(stage));
            }
            for (int usage = 0; usage < static_cast<int>(EDeclUsage::Count); ++usage) {
                for (std::uint32_t index = 0; index < kMaxUsageIndex; ++index) {
                    const std::string name =
                        std::string("a_") + GetSemanticName(static_cast<EDeclUsage>(usage)) + std::to_string(index);
                    const GLint location = gl.GetAttribLocation(linkedProgram.name, name.c_str());
                    linkedProgram.attributes[usage][index] = static_cast<std::int8_t>(location >= 0 ? location : -1);
                }
            }
        }
        it = programs.emplace(key, linkedProgram).first;
    }
    if (!it->second.linked)
        return nullptr;
    if (currentProgram != it->second.name) {
        gl.UseProgram(it->second.name);
        currentProgram = it->second.name;
    }
    return &it->second;
}

// Sends what changed since the last call and clears the marks. The loop relies on the binding
// order: 0 and 1 are the float blocks of the two stages, and 2 and 3 their integer blocks.
void CGlDevice::UploadConstants()
{
    const float* sources[2] = {vertexConstants, pixelConstants};
    for (int stage = 0; stage < 2; ++stage) {
        if (dirtyHigh[stage] > dirtyLow[stage]) {
            BindUniformBuffer(blocks[stage]);
            // A register is 16 bytes in the buffer but 4 floats in the array. A range from 4 to 21
            // goes to byte 64, is 272 bytes long and is read from float 16.
            gl.BufferSubData(GL_UNIFORM_BUFFER, static_cast<GLintptr>(dirtyLow[stage]) * 16,
                             static_cast<GLsizeiptr>(dirtyHigh[stage] - dirtyLow[stage]) * 16,
                             sources[stage] + dirtyLow[stage] * 4);
            dirtyLow[stage] = dirtyHigh[stage] = 0;
        }
        if (intDirty[stage]) {
            BindUniformBuffer(blocks[kVertexIntBinding + stage]);
            gl.BufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(intConstants[stage]), intConstants[stage]);
            intDirty[stage] = false;
        }
    }
    if (stateDirty) {
        BindUniformBuffer(blocks[kStateBinding]);
        gl.BufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(stateBlock), &stateBlock);
        stateDirty = false;
    }
}

} // namespace Platform::Gfx
