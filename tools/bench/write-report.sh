#!/bin/bash
mkdir -p "$3"; cp "$1" "$3/performance.md"
