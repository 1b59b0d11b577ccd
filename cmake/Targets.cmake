# Helpers that turn the folder layout into targets, so that adding a source
# file never needs an edit here: each folder's sources are globbed.

set(FJT_ALL_LIBRARIES "" CACHE INTERNAL "")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# fjt_library(name dependency...): the static library of top-level folder <name>.
function(fjt_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${name}/*.cpp ${PROJECT_SOURCE_DIR}/${name}/*.c)
  list(FILTER sources EXCLUDE REGEX "/app/Main\\.cpp$")
  if(NOT sources)
    set(stub ${CMAKE_BINARY_DIR}/stubs/${name}.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// ${name} has no sources yet\n")
    endif()
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARGN)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
  set(FJT_ALL_LIBRARIES ${FJT_ALL_LIBRARIES} ${name} CACHE INTERNAL "")
endfunction()

# fjt_app(executable folder dependency...): the app library and the game executable.
function(fjt_app exe folder)
  fjt_library(${folder} ${ARGN})
  set(main ${PROJECT_SOURCE_DIR}/${folder}/Main.cpp)
  if(EXISTS ${main})
    add_executable(${exe} ${main})
    target_link_libraries(${exe} PRIVATE ${folder})
    # -rdynamic: the crash report's backtrace names the program's functions.
    set_target_properties(${exe} PROPERTIES ENABLE_EXPORTS ON)
  endif()
endfunction()

# fjt_tools(): every folder tools/<name>/ is one command-line program <name>.
function(fjt_tools)
  file(GLOB tool_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/*)
  foreach(dir ${tool_dirs})
    if(IS_DIRECTORY ${dir})
      get_filename_component(tool ${dir} NAME)
      file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
      if(sources)
        add_executable(${tool} ${sources})
        target_link_libraries(${tool} PRIVATE engine core Freetype::Freetype PNG::PNG)
      endif()
    endif()
  endforeach()
endfunction()
