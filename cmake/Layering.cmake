# The layers point one way: base <- store <- import; store <- print <- chart
# <- forms <- app; widgets is used by forms only. Every include of our own
# names its folder ("store/Records.h"), so the rule can be checked here, at
# configure time, before anything is compiled:
#
#   kivora_layer(<folder> USES <folder>...)
#
# fails the configuration when a source of <folder> (not its subfolders)
# includes a header from a folder that is not <folder> or one it USES.
function(kivora_layer folder)
  cmake_parse_arguments(L "" "" "USES" ${ARGN})
  set(allowed ${folder} ${L_USES})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.in)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^#include \"")
    foreach(line ${includes})
      if(line MATCHES "^#include \"(.+)/[^/]+\"")
        set(dir ${CMAKE_MATCH_1})
        if(NOT dir IN_LIST allowed)
          file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${source})
          message(FATAL_ERROR "${rel} includes a header of ${dir}/, which ${folder}/ does not use "
                              "(it uses: ${L_USES})")
        endif()
      elseif(line MATCHES "^#include \"")
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${source})
        message(FATAL_ERROR "${rel}: ${line} does not name its folder")
      endif()
    endforeach()
  endforeach()
endfunction()
