#!/bin/sh
# Stops the server start-cupsd.sh started in DIR and waits until it is gone.
#   stop-cupsd.sh DIR
dir=$1
[ -f "$dir/cupsd.pid" ] || exit 0
pid=$(cat "$dir/cupsd.pid")
kill "$pid" 2>/dev/null || exit 0
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || { rm -f "$dir/cupsd.pid"; exit 0; }
    sleep 0.1
done
kill -9 "$pid" 2>/dev/null
rm -f "$dir/cupsd.pid"
