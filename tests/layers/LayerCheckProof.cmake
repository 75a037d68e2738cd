# Runs the layer check on the real tree (must pass) and on one-file trees, each holding one
# include: the check must fail exactly on those that break a rule, naming the file.
set(check "${QV_SOURCE_DIR}/cmake/CheckLayers.cmake")

execute_process(COMMAND ${CMAKE_COMMAND} -DQV_SOURCE_DIR=${QV_SOURCE_DIR} -P "${check}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the source tree fails the layer check:\n${out}")
endif()

# file | include | expected: pass or fail
set(cases
  "frame/Core.h|frame/vst/VstAbi.h|fail"          # the core names the VST 2 adapter
  "frame/Core.cpp|lv2/core/lv2.h|fail"            # the core names LV2's system header
  "frame/Core.h|frame/clap/ClapAbi.h|fail"        # a future format folder
  "frame/Core.h|frame/vst3/Vst3Abi.h|fail"
  "editor/Panel.h|frame/vst/AudioEffect.h|fail"   # a layer above the core
  "frame/lv2/Adapter.h|frame/vst/VstAbi.h|fail"   # one adapter speaking another's format
  "frame/lv2/Adapter.h|lv2/core/lv2.h|pass"       # an adapter with its own headers
  "frame/vst/Adapter.h|frame/Instrument.h|pass"   # an adapter over the core
  "frame/Core.h|frame/Instrument.h|pass"
  "plugin/Entry.cpp|frame/vst/VstAbi.h|pass"      # the composition root joins everything
  "frame/Core.h|engine/SynthEngine.h|fail"        # the existing rule, still in force
  "frame/Core.cpp|dsp/Routing.h|pass"             # the parameters read what the blocks define
  "dsp/Routing.h|frame/SynthParameterSet.h|fail"  # and never the other way
  "standalone/Main.cpp|plugin/SynthPlugin.h|pass" # the program builds the instrument
  "standalone/Main.cpp|frame/vst/VstAbi.h|fail"   # and drives it through no plug-in format
  "plugin/Entry.cpp|standalone/MidiMessage.h|fail")  # the plug-in never depends on the program
set(n 0)
foreach(c ${cases})
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 file)
  list(GET parts 1 include)
  list(GET parts 2 expected)
  math(EXPR n "${n} + 1")
  set(tree "${QV_WORK_DIR}/${n}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/${file}" "// planted\n#include \"${include}\"\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DQV_SOURCE_DIR=${tree} -P "${check}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "fail")
    if(status EQUAL 0)
      message(FATAL_ERROR "${file} including ${include} passed the layer check")
    endif()
    string(FIND "${out}" "${file}: #include \"${include}\"" named)
    if(named EQUAL -1)
      message(FATAL_ERROR "the check failed on ${file} without naming the include:\n${out}")
    endif()
  elseif(NOT status EQUAL 0)
    message(FATAL_ERROR "${file} including ${include} failed the layer check:\n${out}")
  endif()
endforeach()
message(STATUS "layer check: the tree passes, ${n} planted cases answered as expected")
