# Bad setups and bad scenarios, run through the farhost program (under Wine
# for win32): each case ends with the exit status given and a message that
# holds the words given, and a registry file the run could not read is byte
# for byte as it was. Run as
#   cmake -DFARHOST=<program> -DEMULATOR=<a|b|...> -DMODULE=<fake plug-in>
#         -DSETUPS=<tests/farhost/setups> -DOUT=<scratch folder> -P BadSetups.cmake

cmake_minimum_required(VERSION 3.20)

string(REPLACE "|" ";" emulator "${EMULATOR}")
set(farhost ${emulator} ${FARHOST})
get_filename_component(module_dir ${MODULE} DIRECTORY)
get_filename_component(module_name ${MODULE} NAME)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

# Natively the scratch folder goes to a folder of the case's own, to see that
# nothing is left there (Wine keeps its own temporary folder).
set(native TRUE)
if(EMULATOR)
  set(native FALSE)
endif()

# check(NAME EXIT WORDS [REGISTRY FILE] [CWD DIR] [ENV VAR=VALUE] [EMPTY OPTION]
#       [FIFO] [SIGNAL NAME] ARGS...)
#   a case: farhost with ARGS; REGISTRY names a fixture copied into the
#   case's folder and handed over as --registry; %REG%, %OUT%, %MODULE% and
#   %SETUPS% in ARGS are replaced, %HOSTOUT% by the case's folder in the
#   host's form; EMPTY gives the option an empty value. FIFO makes the FIFO
#   %OUT%/fifo first; SIGNAL sends that signal to farhost once its scratch
#   folder exists.
#   The cases run a few at a time (a Wine program starts slowly), and are
#   judged when all have run.
function(check name expected words)
  cmake_parse_arguments(C "FIFO" "REGISTRY;CWD;ENV;EMPTY;SIGNAL" "" ${ARGN})
  set(dir ${OUT}/${name})
  string(REPLACE "/" "\\" hostout "${dir}")
  file(MAKE_DIRECTORY ${dir}/tmp)
  set(command env TMPDIR=${dir}/tmp ${C_ENV} ${farhost})
  if(C_EMPTY)
    list(APPEND command ${C_EMPTY} "")
  endif()
  if(C_REGISTRY)
    file(COPY ${SETUPS}/${C_REGISTRY} DESTINATION ${dir})
    set(reg ${dir}/${C_REGISTRY})
    file(SHA256 ${reg} before)
    set_property(GLOBAL PROPERTY ${name}_registry ${reg})
    set_property(GLOBAL PROPERTY ${name}_before ${before})
  endif()
  foreach(arg IN LISTS C_UNPARSED_ARGUMENTS)
    string(REPLACE "%REG%" "${reg}" arg "${arg}")
    string(REPLACE "%OUT%" "${dir}" arg "${arg}")
    string(REPLACE "%MODULE%" "${MODULE}" arg "${arg}")
    string(REPLACE "%SETUPS%" "${SETUPS}" arg "${arg}")
    string(REPLACE "%HOSTOUT%" "${hostout}" arg "${arg}")
    list(APPEND command "${arg}")
  endforeach()
  if(NOT C_CWD)
    set(C_CWD ${dir})
  endif()
  # A shell script of the case: its output and exit status go to files.
  set(script "cd '${C_CWD}' || exit 1\n")
  if(C_FIFO)
    string(APPEND script "mkfifo '${dir}/fifo' || exit 1\n")
  endif()
  foreach(word IN LISTS command)
    string(APPEND script "'${word}' ")
  endforeach()
  if(C_SIGNAL)
    # In the background; the signal once the scratch folder is there.
    string(APPEND script ">'${dir}/out' 2>&1 </dev/null &\npid=$!\n"
      "i=0; while [ -z \"$(ls '${dir}/tmp')\" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
      "sleep 0.5; kill -${C_SIGNAL} $pid; wait $pid\necho $? >'${dir}/rc'\n")
  else()
    string(APPEND script ">'${dir}/out' 2>&1 </dev/null\necho $? >'${dir}/rc'\n")
  endif()
  file(WRITE ${dir}/run.sh "${script}")
  set_property(GLOBAL PROPERTY ${name}_expected ${expected})
  set_property(GLOBAL PROPERTY ${name}_words "${words}")
  set_property(GLOBAL APPEND PROPERTY cases ${name})
endfunction()

# Runs every case, a few at once.
function(run_cases)
  get_property(cases GLOBAL PROPERTY cases)
  set(batch)
  set(count 0)
  foreach(name IN LISTS cases)
    list(APPEND batch COMMAND sh ${OUT}/${name}/run.sh)
    math(EXPR count "${count} + 1")
    if(count EQUAL 6)
      execute_process(${batch})
      set(batch)
      set(count 0)
    endif()
  endforeach()
  if(batch)
    execute_process(${batch})
  endif()
endfunction()

# Judges every case; the number of failures in the variable failures.
function(judge_cases)
  get_property(cases GLOBAL PROPERTY cases)
  set(failures 0)
  foreach(name IN LISTS cases)
    set(dir ${OUT}/${name})
    get_property(expected GLOBAL PROPERTY ${name}_expected)
    get_property(words GLOBAL PROPERTY ${name}_words)
    get_property(reg GLOBAL PROPERTY ${name}_registry)
    get_property(before GLOBAL PROPERTY ${name}_before)
    set(rc none)
    set(out "")
    if(EXISTS ${dir}/rc)
      file(STRINGS ${dir}/rc rc)
      file(READ ${dir}/out out)
    endif()
    set(why)
    if(NOT rc STREQUAL expected)
      string(APPEND why "\n  exit ${rc}, expected ${expected}")
    endif()
    foreach(word IN LISTS words)
      string(FIND "${out}" "${word}" at)
      if(at EQUAL -1)
        string(APPEND why "\n  the message lacks '${word}'")
      endif()
    endforeach()
    if(reg AND NOT expected EQUAL 0)
      set(after gone)
      if(EXISTS ${reg})
        file(SHA256 ${reg} after)
      endif()
      if(NOT before STREQUAL after)
        string(APPEND why "\n  the registry file ${reg} was changed")
      endif()
    endif()
    if(native)
      file(GLOB left ${dir}/tmp/*)
      if(left)
        string(APPEND why "\n  left behind: ${left}")
      endif()
    endif()
    if(why)
      message("FAIL ${name}:${why}\n  output: ${out}")
      math(EXPR failures "${failures} + 1")
    else()
      message("ok   ${name}")
    endif()
  endforeach()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

set(info --script ${SETUPS}/info.scn)

# ---- The registry file: refused whole, left as it is -------------------------------------
check(registry_not_a_registry 2 "notes.txt;no REGEDIT4 header;not a registry file"
  REGISTRY notes.txt ${info} --registry %REG% %MODULE%)
check(registry_not_a_registry_cleared 2 "notes.txt;not a registry file"
  REGISTRY notes.txt ${info} --registry %REG% --clear-registry %MODULE%)
check(registry_unterminated 2 "unterminated.reg;line 4;not closed"
  REGISTRY unterminated.reg ${info} --registry %REG% %MODULE%)
check(registry_bad_dword 2 "bad_dword.reg;line 4;dword:"
  REGISTRY bad_dword.reg ${info} --registry %REG% %MODULE%)
check(registry_key_without_bracket 2 "no_bracket.reg;line 3;closing ']'"
  REGISTRY no_bracket.reg ${info} --registry %REG% %MODULE%)
check(registry_other_hive 2 "other_hive.reg;line 3;outside HKEY_CURRENT_USER"
  REGISTRY other_hive.reg ${info} --registry %REG% --clear-registry %MODULE%)
check(registry_is_a_folder 2 "registry file;not a regular file"
  ${info} --registry %SETUPS% %MODULE%)
# A later setup fault leaves a good registry file uncleared.
check(registry_not_cleared_when_setup_fails 2 "the module;does not exist"
  REGISTRY good.reg ${info} --registry %REG% --clear-registry %OUT%/missing.so)

# ---- Scenario, module, options -------------------------------------------------------------
check(script_is_a_folder 2 "the scenario;is not a regular file" --script %SETUPS% %MODULE%)
check(script_missing 2 "the scenario;does not exist" --script %OUT%/none.scn %MODULE%)
check(module_missing 2 "the module;does not exist" --script %SETUPS%/no_calls.scn %OUT%/missing.so)
check(module_not_a_library 2 "the module;cannot be loaded" --script %SETUPS%/no_calls.scn %SETUPS%/notes.txt)
check(module_in_the_current_folder 0 "" CWD ${module_dir} ${info} ${module_name})
# The module's path reaches the plug-in in the OEM code page: a Cyrillic
# folder is fine, a character the page lacks is a setup error.
foreach(folder Модули €)
  file(MAKE_DIRECTORY ${OUT}/${folder})
  file(COPY ${MODULE} DESTINATION ${OUT}/${folder})
endforeach()
check(module_in_a_cyrillic_folder 0 "" ${info} %OUT%/../Модули/${module_name})
check(module_path_the_code_page_lacks 2 "the module's path;which the OEM code page 866 lacks"
  ${info} %OUT%/../€/${module_name})
check(registry_option_empty 2 "--registry needs a value" EMPTY --registry ${info} %MODULE%)
check(transcript_option_empty 2 "--transcript needs a value" EMPTY --transcript ${info} %MODULE%)
check(code_page_garbage 2 "MURVEK_OEMCP;not a code page number" ENV MURVEK_OEMCP=garbage ${info} %MODULE%)
check(code_page_utf8 2 "MURVEK_OEMCP=65001" ENV MURVEK_OEMCP=65001 ${info} %MODULE%)
check(code_page_unknown 2 "MURVEK_ACP=99999" ENV MURVEK_ACP=99999 ${info} %MODULE%)

# An old transcript never looks current: emptied even when the setup fails.
file(WRITE ${OUT}/stale.jsonl "{\"seq\":1,\"line\":1,\"event\":\"load\"}\n")
check(transcript_emptied 2 "the module;does not exist"
  ${info} --transcript %OUT%/../stale.jsonl %OUT%/missing.so)

# A transcript that cannot be written is an error, not a pass.
check(transcript_unwritable 2 "cannot write the transcript" ${info} --transcript /dev/full %MODULE%)

# Nothing waits for good, and a stopped run leaves no scratch folder behind.
if(native)
  check(openfile_fifo 1 "line 1;needs a regular file" FIFO
    --script %SETUPS%/openfile.scn --define FILE=%HOSTOUT%\\fifo %MODULE%)
  check(stopped_by_sigterm 143 "" FIFO SIGNAL TERM
    --script %SETUPS%/write_fifo.scn --define FILE=%HOSTOUT%\\fifo %MODULE%)
  check(stopped_by_sigint 130 "" FIFO SIGNAL INT
    --script %SETUPS%/write_fifo.scn --define FILE=%HOSTOUT%\\fifo %MODULE%)
endif()

# ---- No quiet pass -----------------------------------------------------------------------
check(answer_unused 1 "line 2;never used" --script %SETUPS%/unused_answer.scn %MODULE%)
check(expect_no_typo 1 "line 2;unknown event 'GetPlugInfo'" --script %SETUPS%/expect_no_typo.scn %MODULE%)
check(expect_unknown_field 1 "line 2;no field 'Nonexistent'" --script %SETUPS%/expect_unknown_field.scn %MODULE%)
check(expect_count_typo 1 "line 2;no field 'Flagz'" --script %SETUPS%/expect_count_typo.scn %MODULE%)

# ---- Text in, text out -------------------------------------------------------------------
check(byte_order_mark 0 "" --script %SETUPS%/bom.scn %MODULE%)
check(not_utf8 1 "line 2;not UTF-8;caf\\xe9" --script %SETUPS%/not_utf8.scn %MODULE%)
check(nul_byte 1 "line 2;a NUL byte;a\\x00b" --script %SETUPS%/nul_byte.scn %MODULE%)
check(oem_lacks_character 1 "line 1;OEM code page 866 has no character" --script %SETUPS%/euro.scn %MODULE%)

# ---- Limits ------------------------------------------------------------------------------
check(number_out_of_range 1 "line 1;out of range;2147483648" --script %SETUPS%/out_of_range.scn %MODULE%)
check(bytes_capped 1 "line 3;bytes= is out of range;16777216" --script %SETUPS%/bytes_cap.scn %MODULE%)
check(line_too_long 1 "line 13;grows past 65536 bytes" --script %SETUPS%/doubling.scn %MODULE%)

run_cases()
judge_cases()
file(SIZE ${OUT}/stale.jsonl size)
if(NOT size EQUAL 0)
  message("FAIL transcript_emptied: the old transcript is still there")
  math(EXPR failures "${failures} + 1")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
