# vu_add_command_file(TARGET TEXT <plain command text> OUTPUT <command file>)
# Writes an updater command file from a plain command text at build time.
# "@HOURVANE_PATH@" and "@VANTAUPDATER_PATH@" in the text become the paths
# where this build puts Hourvane and the updater, since the programs run from
# the build folder; then vanta_cmdfile adds the checksum and the token and
# enciphers the text. Only those two marks are replaced.
set(VU_COMMAND_TEXT_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/CommandText.cmake")

# The program file that this build makes for target.
function(vu_program_path target out)
  get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT dir)
    get_target_property(dir ${target} BINARY_DIR)
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(${out} "${dir}/${name}${CMAKE_EXECUTABLE_SUFFIX}" PARENT_SCOPE)
endfunction()

function(vu_add_command_file target)
  cmake_parse_arguments(ARG "" "TEXT;OUTPUT" "" ${ARGN})
  get_filename_component(text "${ARG_TEXT}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
  if(NOT EXISTS "${text}" OR IS_DIRECTORY "${text}")
    message(FATAL_ERROR "The plain command text ${text} does not exist.")
  endif()
  vu_program_path(Hourvane hourvane)
  vu_program_path(VantaUpdater_ENG updater)
  get_filename_component(out_dir "${ARG_OUTPUT}" DIRECTORY)
  set(plain "${CMAKE_CURRENT_BINARY_DIR}/${target}.txt")
  add_custom_command(
    OUTPUT "${ARG_OUTPUT}"
    COMMAND ${CMAKE_COMMAND} "-DIN=${text}" "-DOUT=${plain}" "-DHOURVANE=${hourvane}" "-DUPDATER=${updater}"
            -P "${VU_COMMAND_TEXT_SCRIPT}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}"
    COMMAND vanta_cmdfile write "${plain}" "${ARG_OUTPUT}"
    DEPENDS "${text}" vanta_cmdfile "${VU_COMMAND_TEXT_SCRIPT}"
    COMMENT "Command file ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${ARG_OUTPUT}")
endfunction()
