# The layers and the one rule between them: a folder includes only itself and the folders below
# it. Arrows point down, never up or sideways.
#
#   standalone/                the program for JACK and ALSA: anything (its instrument is plugin/'s)
#   plugin/                    the composition root of the plug-in library: anything below
#   editor/                    the synth panel: gui, frame, base
#   gui/    frame/    engine/  the toolkit, the plug-in frame, the voice engine
#   base/             dsp/     shared interfaces; signal-processing blocks (dsp stands alone)
#
# Platform sub-folders belong to their folder. tools/, tests/, bench/ and fuzz/ stand outside the
# layers and may include anything.
#
# Formats: each plug-in format's adapter lives in its own sub-folder of frame/ (the list below)
# and alone speaks that format. The instrument core (the rest of frame/) and every other layer
# but plugin/ include no format's header: neither an adapter folder's nor the format's system
# headers (<lv2/...>, <clap/...>). An adapter folder includes no other format's.
#
# Included from the top-level CMakeLists.txt, this file adds the target qv_layer_check, built
# with everything and before qv_base (which depends on it). It runs this same file as a script
# whenever a layer's source changes, and fails the build on an include that breaks the rule,
# naming the file and the include.
set(qv_layers base dsp engine frame gui editor plugin standalone)
set(qv_layer_allows_base base)
set(qv_layer_allows_dsp dsp)
set(qv_layer_allows_engine engine dsp base)
# The frame reads the facts the signal blocks define and the parameters show (the routing
# orders and their names), so the two cannot disagree.
set(qv_layer_allows_frame frame dsp base)
set(qv_layer_allows_gui gui base)
set(qv_layer_allows_editor editor gui frame base)
# The plug-in library never depends on the program built over it.
set(qv_layer_allows_plugin base dsp engine frame gui editor plugin)
set(qv_layer_allows_standalone base dsp engine frame gui editor plugin standalone)

set(qv_layer_extensions h hpp cpp c in inc)
# Adapter folder | the prefix of that format's system headers ("-" when it has none).
set(qv_format_folders "frame/vst|-" "frame/lv2|lv2/" "frame/clap|clap/" "frame/vst3|-")

if(NOT CMAKE_SCRIPT_MODE_FILE)
  # Configure time: the target that runs the check.
  set(qv_layer_stamp "${CMAKE_BINARY_DIR}/layer-check.stamp")
  set(qv_layer_globs "")
  foreach(layer ${qv_layers})
    foreach(ext ${qv_layer_extensions})
      list(APPEND qv_layer_globs "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.${ext}")
    endforeach()
  endforeach()
  file(GLOB_RECURSE qv_layer_files CONFIGURE_DEPENDS ${qv_layer_globs})
  add_custom_command(OUTPUT "${qv_layer_stamp}"
    COMMAND ${CMAKE_COMMAND} -DQV_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR} -DQV_STAMP=${qv_layer_stamp}
            -P "${CMAKE_CURRENT_LIST_FILE}"
    DEPENDS ${qv_layer_files} "${CMAKE_CURRENT_LIST_FILE}"
    COMMENT "Checking that includes point down the layers"
    VERBATIM)
  add_custom_target(qv_layer_check ALL DEPENDS "${qv_layer_stamp}")
  return()
endif()

# Script mode: cmake -DQV_SOURCE_DIR=... [-DQV_STAMP=...] -P CheckLayers.cmake
if(NOT QV_SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers.cmake: set QV_SOURCE_DIR to the source tree")
endif()
set(violations "")
set(count 0)
foreach(layer ${qv_layers})
  set(patterns "")
  foreach(ext ${qv_layer_extensions})
    list(APPEND patterns "${QV_SOURCE_DIR}/${layer}/*.${ext}")
  endforeach()
  file(GLOB_RECURSE files RELATIVE "${QV_SOURCE_DIR}" ${patterns})
  list(SORT files)
  foreach(file ${files})
    file(STRINGS "${QV_SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
      string(REGEX MATCH "[\"<]([^\">]+)[\">]" _ "${line}")
      set(target "${CMAKE_MATCH_1}")
      set(bad "")
      if(target MATCHES "^\\.\\./|/\\.\\./")
        set(bad "a path relative to the file: include from the source root")
      elseif(target MATCHES "^([^/]+)/")
        set(top "${CMAKE_MATCH_1}")
        list(FIND qv_layers "${top}" is_layer)
        list(FIND qv_layer_allows_${layer} "${top}" allowed)
        if(is_layer GREATER -1 AND allowed EQUAL -1)
          string(REPLACE ";" ", " allowed_text "${qv_layer_allows_${layer}}")
          set(bad "${layer}/ includes only ${allowed_text}")
        endif()
      endif()
      if(NOT bad AND NOT layer STREQUAL "plugin")
        # Which format the file belongs to, if any, and which the include names.
        set(own "")
        set(named "")
        foreach(entry ${qv_format_folders})
          string(REPLACE "|" ";" parts "${entry}")
          list(GET parts 0 folder)
          list(GET parts 1 prefix)
          string(FIND "${file}" "${folder}/" at)
          if(at EQUAL 0)
            set(own "${folder}")
          endif()
          string(FIND "${target}" "${folder}/" at)
          if(at EQUAL 0)
            set(named "${folder}")
          endif()
          if(NOT prefix STREQUAL "-")
            string(FIND "${target}" "${prefix}" at)
            if(at EQUAL 0)
              set(named "${folder}")
            endif()
          endif()
        endforeach()
        if(named AND NOT named STREQUAL own)
          if(own)
            set(bad "${own}/ speaks its own format only, not that of ${named}/")
          else()
            set(bad "only ${named}/ and plugin/ include the headers of that format")
          endif()
        endif()
      endif()
      if(bad)
        math(EXPR count "${count} + 1")
        string(APPEND violations "  ${file}: #include \"${target}\" (${bad})\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(count GREATER 0)
  message(FATAL_ERROR "Layer check: ${count} include(s) point up or sideways:\n${violations}"
    "See docs/architecture.md; the rules are in cmake/CheckLayers.cmake.")
endif()
if(QV_STAMP)
  file(TOUCH "${QV_STAMP}")
endif()
