# floxa_add_newexe(TARGET OUTPUT file SOURCE file [DEPENDS file...] [COMMENT text]): a 16-bit
# Windows program that nasm writes whole from SOURCE, with the NE writer's macros
# (launcher16/newexe.inc and the task start-up beside it) on its include path and no linker; built
# with everything as TARGET. DEPENDS names what else SOURCE includes.
include_guard(GLOBAL)

find_program(FLOXA_NASM nasm REQUIRED)

function(floxa_add_newexe target)
  cmake_parse_arguments(PARSE_ARGV 1 ne "" "OUTPUT;SOURCE;COMMENT" "DEPENDS")
  set(writer ${PROJECT_SOURCE_DIR}/launcher16)
  get_filename_component(folder ${ne_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${ne_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${FLOXA_NASM} -f bin -I ${writer}/ -o ${ne_OUTPUT} ${ne_SOURCE}
    DEPENDS ${ne_SOURCE} ${writer}/newexe.inc ${writer}/startup.inc ${ne_DEPENDS}
    COMMENT "${ne_COMMENT}")
  add_custom_target(${target} ALL DEPENDS ${ne_OUTPUT})
endfunction()
