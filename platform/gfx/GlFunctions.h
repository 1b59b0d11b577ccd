/*
 * Holds the GL entry points as a struct of function pointers, all generated from one macro list.
 * The list is expanded twice: in the struct to declare a null pointer for each entry, and in Load
 * to look each one up by name, so the declarations and the lookups cannot drift apart. An object
 * starts out empty, and Load has to return true before GL is called through it. After that a call
 * reads like the GL one with the object in place of the prefix, and HasExtension can tell what the
 * context offers beyond this fixed set.
 */
#pragma once
// Our own GL 3.3 core entry points, loaded through the context's proc-address
// function; nothing of GL is linked at build time. Used only inside platform/gfx.

#include "platform/gfx/GlDevice.h"

#include <GL/glcorearb.h>

namespace Platform::Gfx {

// The list of entry points, as pairs of pointer type and name. Nothing stands between two entries,
// so the macro passed as X has to bring its own semicolon or braces. The name is the GL name
// without its prefix, because Load builds the look-up string from it: BindBuffer is asked for as
// glBindBuffer. The type has to belong to that same function, since Load casts the address
// unchecked and a wrong pairing could still compile. Each entry is required, so listing a function
// that a context may lack makes Load fail there as a whole.
#define FJT_GL_FUNCTIONS(X)                                                                 \
    X(PFNGLGETSTRINGPROC, GetString)                                                        \
    X(PFNGLGETSTRINGIPROC, GetStringi)                                                      \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                    \
    X(PFNGLGETFLOATVPROC, GetFloatv)                                                        \
    X(PFNGLGETERRORPROC, GetError)                                                          \
    X(PFNGLENABLEPROC, Enable)                                                              \
    X(PFNGLDISABLEPROC, Disable)                                                            \
    X(PFNGLVIEWPORTPROC, Viewport)                                                          \
    X(PFNGLDEPTHRANGEPROC, DepthRange)                                                      \
    X(PFNGLSCISSORPROC, Scissor)                                                            \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                      \
    X(PFNGLCLEARDEPTHPROC, ClearDepth)                                                      \
    X(PFNGLCLEARSTENCILPROC, ClearStencil)                                                  \
    X(PFNGLCLEARPROC, Clear)                                                                \
    X(PFNGLCOLORMASKIPROC, ColorMaski)                                                      \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                        \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                        \
    X(PFNGLSTENCILMASKSEPARATEPROC, StencilMaskSeparate)                                    \
    X(PFNGLSTENCILFUNCSEPARATEPROC, StencilFuncSeparate)                                    \
    X(PFNGLSTENCILOPSEPARATEPROC, StencilOpSeparate)                                        \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                                        \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation)                                                \
    X(PFNGLCULLFACEPROC, CullFace)                                                          \
    X(PFNGLFRONTFACEPROC, FrontFace)                                                        \
    X(PFNGLPOLYGONMODEPROC, PolygonMode)                                                    \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                                \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                      \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                      \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                      \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                                \
    X(PFNGLMAPBUFFERRANGEPROC, MapBufferRange)                                              \
    X(PFNGLUNMAPBUFFERPROC, UnmapBuffer)                                                    \
    X(PFNGLBINDBUFFERBASEPROC, BindBufferBase)                                              \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                    \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                              \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                    \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                      \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, CompressedTexImage2D)                                  \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, CompressedTexSubImage2D)                            \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                \
    X(PFNGLTEXPARAMETERIVPROC, TexParameteriv)                                              \
    X(PFNGLGETTEXIMAGEPROC, GetTexImage)                                                    \
    X(PFNGLGETCOMPRESSEDTEXIMAGEPROC, GetCompressedTexImage)                                \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                              \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                    \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                                                    \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                                              \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                                    \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                                        \
    X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf)                                        \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                  \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                  \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                    \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                          \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                  \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                  \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                    \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                  \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                        \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                      \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                      \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                        \
    X(PFNGLGETUNIFORMBLOCKINDEXPROC, GetUniformBlockIndex)                                  \
    X(PFNGLUNIFORMBLOCKBINDINGPROC, UniformBlockBinding)                                    \
    X(PFNGLGETATTRIBLOCATIONPROC, GetAttribLocation)                                        \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                            \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                      \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                            \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                            \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)                          \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                    \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                                    \
    X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced)                                    \
    X(PFNGLDRAWELEMENTSINSTANCEDBASEVERTEXPROC, DrawElementsInstancedBaseVertex)            \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex)                              \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                      \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                                  \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                            \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                      \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                            \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                  \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                            \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                              \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                                                    \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                                      \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                            \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                          \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                    \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                          \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                    \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                      \
    X(PFNGLFENCESYNCPROC, FenceSync)                                                        \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                                              \
    X(PFNGLDELETESYNCPROC, DeleteSync)                                                      \
    X(PFNGLFLUSHPROC, Flush)                                                                \
    X(PFNGLFINISHPROC, Finish)

using GlProcLoader = void* (*)(const char* name);

// A set of entry points as plain data: it owns nothing, and copying it copies the pointers. They
// come from the loader given to Load, so they are good for the contexts that loader's addresses
// are valid for. Load works down the list and returns at the first entry it can't get, without
// undoing anything. After a failure on a new object, the entries before the missing one are set,
// while that one and those after it are null. Treat such an object as unusable rather than testing
// single pointers.
struct SGlFunctions {
// Turns one list entry into one member: X(PFNGLCLEARPROC, Clear) becomes PFNGLCLEARPROC Clear =
// nullptr, with the semicolon supplied here because the list has none. The null start matters
// after a failed Load, when entries not reached would otherwise hold garbage. The PFN type carries
// the signature and the calling convention, so calls through the member are checked like ordinary
// ones.
#define FJT_GL_DECLARE(type, name) type name = nullptr;
    // Adding a line to the list is enough to get a new member here and its look-up in Load;
    // neither place needs an edit. The helper macro is undefined right after use, since macros
    // ignore namespaces and it would otherwise reach every file that includes this header. The
    // list macro has to stay defined, because GlFunctions.cpp expands it again.
    FJT_GL_FUNCTIONS(FJT_GL_DECLARE)
#undef FJT_GL_DECLARE

    // Every entry point, or false naming the first one missing; a filter may wrap each.
    bool Load(GlProcLoader loader, GlProcFilter filter, const char** missing);
    // Asks the context on each call and compares name with its extensions one by one, so keep the
    // answer instead of asking during drawing. It needs a successful Load and a context current on
    // the calling thread. The name must not be null and is matched exactly, case included, in the
    // full form GL reports, such as GL_EXT_texture_compression_s3tc. An extension the context does
    // not list gives false.
    bool HasExtension(const char* name) const;
};

} // namespace Platform::Gfx
