#!/bin/sh
# Starts a CUPS server of its own for the printing tests with the printers "TorvaPDF" (the
# default) and "TorvaText" (takes plain text only, writes to /dev/null).
#   start-cupsd.sh DIR PORT [WATCH_PID]
# Everything the server keeps lives under DIR; it listens on 127.0.0.1:PORT only and never reads
# or changes the system's CUPS configuration. The printer is a cups-pdf queue that writes its PDFs
# into DIR/out: cups-pdf reads its settings only from /etc/cups/cups-pdf.conf, so the server runs
# in a mount namespace of its own where that file is our private one, bind-mounted. Where that is
# not possible (no root), the printer is a file: queue writing DIR/out/job.prn instead.
# Prints "mode=pdf" or "mode=file" and "output=DIR/out". The server stops with stop-cupsd.sh, or
# by itself once WATCH_PID (the test) is gone.
set -eu

dir=$1
port=$2
watch=${3:-}
server=127.0.0.1:$port

for tool in cupsd lpadmin lpstat; do
    command -v "$tool" >/dev/null 2>&1 || PATH=$PATH:/usr/sbin:/sbin
done
command -v cupsd >/dev/null 2>&1 || { echo "cupsd not installed" >&2; exit 77; }

mkdir -p "$dir/etc/ppd" "$dir/etc/ssl" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/out" \
    "$dir/cups-pdf-spool"
# The server's filters run as user lp and must reach the spool.
chmod 0755 "$dir" "$dir/out"

mode=file
if [ "$(id -u)" = 0 ] && [ -x /usr/lib/cups/backend/cups-pdf ] && [ -f /etc/cups/cups-pdf.conf ] \
    && command -v unshare >/dev/null 2>&1 \
    && unshare --mount --propagation private sh -c "mount --bind /dev/null /etc/cups/cups-pdf.conf" 2>/dev/null
then
    mode=pdf
fi

cat >"$dir/etc/cups-pdf.conf" <<CONF
Out $dir/out
AnonDirName $dir/out
Spool $dir/cups-pdf-spool
Log $dir/log
Grp root
LogType 7
CONF

cat >"$dir/etc/cupsd.conf" <<CONF
Listen $server
LogLevel debug
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
DefaultEncryption Never
<Location />
  Order allow,deny
  Allow 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerKeychain $dir/etc/ssl
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
FileDevice Yes
SystemGroup root
CONF

if [ "$mode" = pdf ]; then
    unshare --mount --propagation private sh -c \
        'mount --bind "$1/etc/cups-pdf.conf" /etc/cups/cups-pdf.conf && exec cupsd -f -c "$1/etc/cupsd.conf" -s "$1/etc/cups-files.conf"' \
        sh "$dir" </dev/null >"$dir/log/cupsd.out" 2>&1 &
else
    cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
fi
pid=$!
echo "$pid" >"$dir/cupsd.pid"

if [ -n "$watch" ]; then
    # Stops the server when the test ends without stopping it (a crash).
    (while kill -0 "$watch" 2>/dev/null && kill -0 "$pid" 2>/dev/null; do sleep 1; done
     kill "$pid" 2>/dev/null || true) </dev/null >/dev/null 2>&1 &
fi

ready=no
for _ in $(seq 1 100); do
    if lpstat -h "$server" -r 2>/dev/null | grep -q "is running"; then ready=yes; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
if [ "$ready" != yes ]; then
    echo "cupsd did not start; its log:" >&2
    cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
    exit 1
fi

if [ "$mode" = pdf ]; then
    lpadmin -h "$server" -p TorvaPDF -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
else
    lpadmin -h "$server" -p TorvaPDF -E -v "file://$dir/out/job.prn" -m drv:///sample.drv/generic.ppd
fi
lpadmin -h "$server" -d TorvaPDF
lpadmin -h "$server" -p TorvaText -E -v file:///dev/null -P "$(dirname "$0")/text-only.ppd"

echo "mode=$mode"
echo "output=$dir/out"
