# The layers, kept by the build. Each folder of the program is one library made by vx_library; its PUBLIC and
# PRIVATE lists are its neighbours, the only folders and third-party libraries its files may include:
# - A folder's headers are included as <folder/X.h>. The include root a library hands to the targets that link
#   it, layers/<folder>/ in the build tree, holds a single link, <folder>, to the source folder; so a folder's
#   headers are found only where its library is linked. A neighbour is PUBLIC when the folder's own headers
#   include it (whoever includes those needs it too), PRIVATE otherwise.
# - Third-party headers come with the target that brings them (vx_third_party_headers). Those on the
#   compiler's default path (X11, OpenSSL, libcurl, ...) need no flags, so they are fenced off: a folder that
#   does not link their target finds, ahead of the real header, one that stops the compiler and says why.
# - tools/check_layers.py reads every #include line against the same lists (written to layers.txt by
#   vx_write_layers); the unit tests run it.

set(VX_LAYERS_DIR ${PROJECT_BINARY_DIR}/layers)

# vx_third_party_headers(<target> <name>...): the headers that come with a third-party target, each named by
# the first part of an #include path: a folder (X11) or a header (zlib.h).
function(vx_third_party_headers target)
  set_property(GLOBAL APPEND PROPERTY VX_THIRD_PARTY_TARGETS ${target})
  set_property(GLOBAL PROPERTY "VX_HEADERS_OF_${target}" ${ARGN})
  string(MAKE_C_IDENTIFIER ${target} fence)
  set(fence ${VX_LAYERS_DIR}/fence/${fence})
  foreach(name IN LISTS ARGN)
    foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
      if(IS_DIRECTORY ${dir}/${name})
        file(GLOB_RECURSE headers RELATIVE ${dir} ${dir}/${name}/*)
      elseif(EXISTS ${dir}/${name})
        set(headers ${name})
      else()
        continue()
      endif()
      foreach(header IN LISTS headers)
        set(why "<${header}> comes with ${target}, which this folder does not link (HACKING.md: Layers)")
        file(CONFIGURE OUTPUT ${fence}/${header} @ONLY CONTENT "#error \"${why}\"\n")
      endforeach()
      set_property(GLOBAL PROPERTY "VX_FENCE_OF_${target}" ${fence})
    endforeach()
  endforeach()
endfunction()

# vx_layer(<folder> <target>): <target> builds <folder>'s files, and its link line is the folder's list of
# neighbours. The fence of every third-party target it does not link comes first on its include path.
function(vx_layer folder target)
  set_property(GLOBAL APPEND PROPERTY VX_LAYERS "${folder}=${target}")
  get_property(thirdParty GLOBAL PROPERTY VX_THIRD_PARTY_TARGETS)
  foreach(library IN LISTS thirdParty)
    get_property(fence GLOBAL PROPERTY "VX_FENCE_OF_${library}")
    if(fence)
      target_include_directories(${target} BEFORE PRIVATE
        $<$<NOT:$<IN_LIST:${library},$<TARGET_PROPERTY:${target},LINK_LIBRARIES>>>:${fence}>)
    endif()
  endforeach()
endfunction()

# vx_library(<target> SOURCES <file>... PUBLIC <neighbour>... PRIVATE <neighbour>...): the library of the
# folder it is called in.
function(vx_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  file(MAKE_DIRECTORY ${VX_LAYERS_DIR}/${folder})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${VX_LAYERS_DIR}/${folder}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${VX_LAYERS_DIR}/${folder})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  vx_layer(${folder} ${target})
  vx_target_defaults(${target})
endfunction()

# vx_platform_backends(<target> <backend>[: <backend it includes>...]...): the backend folders of the platform
# layer, each after the ones whose headers it includes, so that no two include each other. Every source of
# <target> lies in one of them.
function(vx_platform_backends target)
  set(declared "")
  foreach(entry IN LISTS ARGN)
    string(REPLACE ":" ";" entry "${entry}")
    list(POP_FRONT entry backend)
    separate_arguments(below UNIX_COMMAND "${entry}")
    foreach(lower IN LISTS below)
      if(NOT lower IN_LIST declared)
        message(FATAL_ERROR "platform backend ${backend} includes ${lower}, which is not listed before it")
      endif()
    endforeach()
    list(APPEND declared ${backend})
    set_property(GLOBAL APPEND PROPERTY VX_PLATFORM_BACKENDS "${backend}")
    set_property(GLOBAL PROPERTY "VX_BACKENDS_BELOW_${backend}" ${below})
  endforeach()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    string(REGEX REPLACE "/.*" "" folder ${source})
    if(NOT folder IN_LIST declared)
      message(FATAL_ERROR "${source}: ${folder} is not a backend listed in vx_platform_backends")
    endif()
  endforeach()
endfunction()

# vx_write_layers(<file>): the folders, their neighbours, the third-party headers and the platform backends,
# for tools/check_layers.py.
function(vx_write_layers file)
  set(text "# Written by cmake/VxLayers.cmake for tools/check_layers.py.\nroot ${PROJECT_SOURCE_DIR}\n")
  get_property(layers GLOBAL PROPERTY VX_LAYERS)
  foreach(layer IN LISTS layers)
    string(REPLACE "=" ";" layer ${layer})
    list(GET layer 0 folder)
    list(GET layer 1 target)
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    if(NOT interface)
      set(interface "")
    endif()
    # A PRIVATE neighbour of a static library shows in its interface as $<LINK_ONLY:...>.
    list(FILTER interface EXCLUDE REGEX "^\\$<")
    list(JOIN links " " links)
    list(JOIN interface " " interface)
    string(APPEND text "folder ${folder} ${target}\n" "links ${target} ${links}\n"
                       "public ${target} ${interface}\n")
  endforeach()
  get_property(thirdParty GLOBAL PROPERTY VX_THIRD_PARTY_TARGETS)
  foreach(library IN LISTS thirdParty)
    get_property(headers GLOBAL PROPERTY "VX_HEADERS_OF_${library}")
    list(JOIN headers " " headers)
    string(APPEND text "headers ${library} ${headers}\n")
  endforeach()
  get_property(backends GLOBAL PROPERTY VX_PLATFORM_BACKENDS)
  foreach(backend IN LISTS backends)
    get_property(below GLOBAL PROPERTY "VX_BACKENDS_BELOW_${backend}")
    list(JOIN below " " below)
    string(APPEND text "backend ${backend} ${below}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} @ONLY CONTENT "${text}")
endfunction()
