#!/usr/bin/env bash
# Window mode under Xvfb: a script goes on inside the modal loops that never say they went idle. A
# file name that does not exist, typed into File > Import bindings... and Module > Load..., gets
# the file dialog's "File does not exist" message box; the actions after it run inside the box
# (an unload and a load among them), Escape closes the box and then the file dialog, and the
# script goes on to its end, where Alt+F4 closes the window.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
window_test

# Alt opens the menu bar, Enter the File menu, Enter its first item; Right moves to the next menu.
cat >"$work/quiet.vsh" <<'SCRIPT'
new A
load Vorel.arx
press alt
press enter
press enter
echo import dialog
type "nosuchfile.reg"
press enter
echo in the message box
getvar snapmode
unload Vorel.arx
press escape
echo back in the import dialog
press escape
echo import dialog closed
press alt
press right
press right
press enter
press enter
echo load dialog
type "nosuch.arx"
press enter
echo in the message box again
load Vorel.arx
press escape
press escape
echo load dialog closed
command snap
press alt+F4
SCRIPT
(cd "$work" && timeout 150 "$here/scripts/host" --gui --sandbox --timeout 100 --transcript transcript \
   --script quiet.vsh </dev/null >out 2>err)
rc=$?
[ "$rc" = 0 ] || note_failure "exit code $rc (3: the script stalled in a loop): $(tail -c 300 "$work/err")"
want='import dialog
in the message box
snapmode = 0
Pelrin context reactor removed.
Unloading Vorel... done
back in the import dialog
import dialog closed
load dialog
in the message box again
Loading Vorel... done
Pelrin context reactor added.
load dialog closed
Command: snap
snapmode = 1
Pelrin context reactor removed.
Unloading Vorel... done'
got=$(tail -n +3 "$work/transcript" 2>/dev/null)  # after the first load
if [ "$got" != "$want" ]; then
  note_failure "the transcript differs"
  diff <(echo "$want") <(echo "$got") >&2
fi
finish_checks "the script went on inside both file dialogs' message boxes and ended the window"
