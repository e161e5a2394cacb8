#!/usr/bin/env bash
# tools/check-layers on small trees: each case writes a few files and says
# whether the check must pass or fail (and what the failure must name).
set -uo pipefail
script=$1
failures=0

# case <name> <pass|fail> <expected text or ""> <file=content>...
case_() {
  local name=$1 want=$2 expect=$3; shift 3
  local root; root=$(mktemp -d)
  mkdir -p "$root/tools"
  cp "$(dirname "$script")/layers" "$root/tools/layers"
  local entry file
  for entry in "$@"; do
    file=${entry%%=*}
    mkdir -p "$root/$(dirname "$file")"
    printf '%b\n' "${entry#*=}" > "$root/$file"
  done
  local out rc
  out=$("$script" "$root" 2>&1); rc=$?
  local ok=1
  if [ "$want" = pass ] && [ $rc -ne 0 ]; then ok=0; fi
  if [ "$want" = fail ] && [ $rc -eq 0 ]; then ok=0; fi
  if [ -n "$expect" ] && ! grep -qF -- "$expect" <<<"$out"; then ok=0; fi
  if [ $ok -eq 0 ]; then
    echo "FAILED: $name (wanted $want${expect:+ naming \"$expect\"}); the check said:"; echo "$out"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
  rm -rf "$root"
}

case_ "downward include" pass "" \
  'decoders/a.h=#include "core/b.h"' 'core/b.h=int b;'
case_ "same layer, relative path" pass "" \
  'decoders/vitals/a.cpp=#include "../data_block.h"' 'decoders/data_block.h=int b;'
case_ "upward include" fail 'core/value_cube.h:2: #include "decoders/dispatch.h" runs upward: core (layer 4) -> decoders (layer 7)' \
  'core/value_cube.h=// cube\n#include "decoders/dispatch.h"' 'decoders/dispatch.h=int d;'
case_ "upward through a relative path" fail 'settings/x.cpp:1' \
  'settings/x.cpp=#include "../shell/app/main_window.h"' 'shell/app/main_window.h=int w;'
case_ "the report on the document layer" pass "" \
  'preport/a.cpp=#include "document/pdf/pdf.h"' 'document/pdf/pdf.h=int p;'
case_ "the document layer into the program's own" fail 'runs upward: document (layer 2) -> strings (layer 3)' \
  'document/rtf.cpp=#include "strings/string_table.h"' 'strings/string_table.h=int s;'
case_ "into the update wizard" fail 'into a folder that stands apart' \
  'shell/a.cpp=#include "update_wizard/wizard.h"' 'update_wizard/wizard.h=int w;'
case_ "update wizard on the platform" pass "" \
  'update_wizard/a.cpp=#include "platform/registry.h"' 'platform/registry.h=int r;'
case_ "update wizard into the program" fail 'out of a folder that stands apart' \
  'update_wizard/a.cpp=#include "core/text_lookup.h"' 'core/text_lookup.h=int t;'
case_ "tests include anything" pass "" \
  'tests/a.cpp=#include "shell/app/main_window.h"\n#include "update_wizard/w.h"' \
  'shell/app/main_window.h=int w;' 'update_wizard/w.h=int u;'
case_ "a layer includes a test helper" fail 'into a folder of tools and tests' \
  'decoders/a.cpp=#include "tests/support/temp_dir.h"' 'tests/support/temp_dir.h=int t;'
case_ "upward link" fail 'links lumivar_decoders' \
  'core/CMakeLists.txt=add_library(lumivar_core STATIC a.cpp)\ntarget_link_libraries(lumivar_core\n  PUBLIC lumivar_platform lumivar_decoders)' \
  'decoders/CMakeLists.txt=add_library(lumivar_decoders STATIC d.cpp)\ntarget_link_libraries(lumivar_decoders PUBLIC lumivar_core)'
case_ "system and generated headers are not folders" pass "" \
  'core/a.cpp=#include "string_table.h"\n#include <QString>'
case_ "libraries in a circle" fail 'libraries link each other in a circle: lumivar_a, lumivar_b' \
  'core/CMakeLists.txt=add_library(lumivar_a STATIC a.cpp)\ntarget_link_libraries(lumivar_a PUBLIC lumivar_b)\nadd_library(lumivar_b STATIC b.cpp)\ntarget_link_libraries(lumivar_b PUBLIC lumivar_a)'
case_ "a header of a library not linked" fail 'core/a.cpp:1: #include "core/b.h" of library lumivar_b, which lumivar_a does not link' \
  'core/CMakeLists.txt=add_library(lumivar_a STATIC a.cpp)\nadd_library(lumivar_b STATIC b.cpp)' \
  'core/a.cpp=#include "core/b.h"' 'core/b.h=int b();' 'core/b.cpp=int b() { return 1; }'
case_ "a header of a library linked through another" pass "" \
  'core/CMakeLists.txt=add_library(lumivar_a STATIC a.cpp)\ntarget_link_libraries(lumivar_a PRIVATE lumivar_b)\nadd_library(lumivar_b STATIC b.cpp)\ntarget_link_libraries(lumivar_b PUBLIC lumivar_c)\nadd_library(lumivar_c STATIC c.cpp)' \
  'core/a.cpp=#include "core/c.h"' 'core/c.h=int c();' 'core/c.cpp=int c() { return 1; }' 'core/b.cpp=int b;'
case_ "a header of a library in a folder below" fail 'settings/s.cpp:1: #include "../core/c.h" of library lumivar_core, which lumivar_settings does not link' \
  'core/CMakeLists.txt=add_library(lumivar_core STATIC c.cpp)' 'core/c.h=int c();' 'core/c.cpp=int c() { return 1; }' \
  'settings/CMakeLists.txt=add_library(lumivar_settings STATIC s.cpp)' 'settings/s.cpp=#include "../core/c.h"'

[ $failures -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
