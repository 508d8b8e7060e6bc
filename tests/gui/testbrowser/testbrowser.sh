#!/bin/sh
# The GUI tests' browser: notes what it was asked to open beside itself.
echo "$1" >>"$(dirname "$0")/geoeffnet"
