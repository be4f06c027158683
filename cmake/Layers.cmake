# The layers, held by the build: a target's sources see only the module folders it may use.
#
#   tonlotto_layer(<target> [USES <module>...])
#
# gives <target> a folder in the build tree with symbolic links to its own module folder (the one
# whose CMakeLists.txt declares it) and to each module it USES, and that folder as its private
# include path instead of the project's root, so includes stay written from the root
# ("core/Clock.h") and one that points up a layer finds no file. Its users see its own folder
# only, through its usage requirements; what its headers include comes to them from its PUBLIC
# link list.
set(TONLOTTO_LAYERS_DIR ${PROJECT_BINARY_DIR}/layers)

# The folder that shows one module alone, which its targets hand to their users.
function(tonlotto_module_face module out_var)
  set(face ${TONLOTTO_LAYERS_DIR}/modules/${module})
  if(NOT EXISTS ${face}/${module})
    file(MAKE_DIRECTORY ${face})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${module} ${face}/${module} SYMBOLIC)
  endif()
  set(${out_var} ${face} PARENT_SCOPE)
endfunction()

function(tonlotto_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "" USES)
  file(RELATIVE_PATH own ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(view ${TONLOTTO_LAYERS_DIR}/targets/${target})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(module ${own} ${layer_USES})
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${module})
      message(FATAL_ERROR "${target} uses ${module}/, which is no module folder")
    endif()
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${module} ${view}/${module} SYMBOLIC)
  endforeach()
  tonlotto_module_face(${own} face)
  target_include_directories(${target} PRIVATE ${view} INTERFACE ${face})
  set_property(TARGET ${target} PROPERTY TONLOTTO_LAYER_VIEW ${view})
endfunction()
