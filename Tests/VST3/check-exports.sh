#!/bin/sh
# Fails unless the module's dynamic symbol table defines exactly the three VST3 entry points.
set -eu
module=$1
actual=$(nm -D --defined-only "$module" | awk '{ print $NF }' | sort | tr '\n' ' ')
expected="GetPluginFactory ModuleEntry ModuleExit "
echo "exported: $actual"
if [ "$actual" != "$expected" ]; then
  echo "expected: $expected"
  exit 1
fi
