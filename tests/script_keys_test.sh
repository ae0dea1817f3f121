#!/usr/bin/env bash
# No key stalls a session script: each key of the table is pressed inside the Assign keys dialog,
# outside it, and in window mode's frame with its menu bar, and the actions after it run, exactly as
# a person's next keys would. A key that opens a menu (the dialog's system menu, the frame's menu
# bar or system menu) is left with Escape; then keys reach the dialog or the command line again.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
work_folder

# key, then what it leaves inside the dialog: the number of Escapes that leave the menu it opened,
# or "closes" when the key ends the dialog.
cases=(
  "F1 0" "F2 0" "F3 0" "F4 0" "F5 0" "F6 0" "F7 0" "F8 0" "F9 0" "F10 1" "F11 0" "F12 0"
  "alt 1" "alt+space 2" "alt+F4 closes" "shift+F10 1" "ctrl+F10 1" "alt+x 0" "alt+f 0"
)

# A stalled script ends at its timeout with exit code 3, long before the test's own.
run() {  # case index, where, script text
  printf '%s' "$3" >"$work/$1.$2.vsh"
  (cd "$work" && host --sandbox --timeout 60 --script "$1.$2.vsh" </dev/null >"$1.$2.out" 2>"$1.$2.err"
   echo $? >"$1.$2.rc") &
}

step "each key inside the dialog and outside it, side by side"
for i in "${!cases[@]}"; do
  read -r key inside <<<"${cases[$i]}"
  script=$'new A\nload Vorel.arx\ncommand HOOKDEF\n'"press $key"$'\n'
  if [ "$inside" = closes ]; then
    script+=$'echo closed\n'
  else
    for ((n = 0; n < inside; ++n)); do script+=$'press escape\n'; done
    script+=$'dialog type 3100 "ok"\ndialog show\ndialog click 2\n'
  fi
  script+=$'command snap\necho done\n'
  run "$i" inside "$script"
  run "$i" outside $'new A\nload Vorel.arx\n'"press $key"$'\ncommand snap\ncommand HOOKDEF\ndialog type 3100 "ok"\ndialog show\ndialog click 2\necho done\n'
done
# Inside the dialog's keyboard Move loop (Alt+Space, M), a key that opens a menu, then any key: the
# menu's loop (or the About box Wine's system menu opens) ends and the Move loop goes on idling;
# four Escapes then leave whatever loop the keys left open (Enter may choose Move again).
move_cases=()
for opener in alt F10 alt+space; do
  for then in escape enter a left; do move_cases+=("$opener $then"); done
done
for i in "${!move_cases[@]}"; do
  read -r opener then <<<"${move_cases[$i]}"
  run "$i" moving $'new A\nload Vorel.arx\ncommand HOOKDEF\npress alt+space\npress m\n'"press $opener"$'\n'"press $then"$'\necho after\npress escape\npress escape\npress escape\npress escape\necho done\n'
done
wait

case_failed() { note_failure "case $1 (${cases[$1]}), $2: $3"; }

step "every key in window mode"
# Window mode, one script for every key (its window takes the keys of the prefix's own desktop, so
# it runs alone): two Escapes leave any menu the key opened, and the command after it toggles
# SNAPMODE. A key that closes the window comes last and ends the program.
script=$'new A\n' last=
for i in "${!cases[@]}"; do
  read -r key inside <<<"${cases[$i]}"
  if [ "$inside" = closes ]; then last+="press $key"$'\n'; continue; fi
  script+="press $key"$'\npress escape\npress escape\ncommand snap\n'"echo after $i"$'\n'
done
printf '%s%s' "$script" "$last" >"$work/window.vsh"
# One session for all the cases: a few seconds on a quiet machine, far more at many times its
# cores' load; its limit comes before the two minutes a host run gets.
(cd "$work" && host --gui --sandbox --timeout 100 --transcript window.out --script window.vsh </dev/null >/dev/null 2>window.err)
rc=$?
[ "$rc" = 0 ] || note_failure "window mode: exit code $rc: $(head -c 300 "$work/window.err")"
snap=0
for i in "${!cases[@]}"; do
  read -r key inside <<<"${cases[$i]}"
  [ "$inside" = closes ] && continue
  snap=$((1 - snap))
  # The toggle that ran after this key, then the marker: nothing between them was lost.
  grep -A1 -x "snapmode = $snap" "$work/window.out" | grep -qx "after $i" ||
    case_failed "$i" "window mode" "the command or the echo after the key did not run"
done
for i in "${!cases[@]}"; do
  read -r key inside <<<"${cases[$i]}"
  for where in inside outside; do
    base="$work/$i.$where"
    rc=$(cat "$base.rc")
    [ "$rc" = 0 ] || { case_failed "$i" "$where" "exit code $rc: $(head -c 300 "$base.err")"; continue; }
    grep -qx 'snapmode = 1' "$base.out" || case_failed "$i" "$where" "the command after the key did not run"
    grep -qx 'done' "$base.out" || case_failed "$i" "$where" "the script did not reach its end"
    if [ "$where" = outside ] || [ "$inside" != closes ]; then
      grep -qx '3100 edit enabled "ok"' "$base.out" || case_failed "$i" "$where" "keys no longer reach the dialog"
    else
      grep -q '^dialog "' "$base.out" && case_failed "$i" "$where" "the dialog did not close"
      grep -qx 'closed' "$base.out" || case_failed "$i" "$where" "the action after the key did not run"
    fi
  done
done
for i in "${!move_cases[@]}"; do
  base="$work/$i.moving"
  rc=$(cat "$base.rc")
  [ "$rc" = 0 ] || { note_failure "Move loop case $i (${move_cases[$i]}): exit code $rc: $(head -c 300 "$base.err")"; continue; }
  grep -qx 'done' "$base.out" || note_failure "Move loop case $i (${move_cases[$i]}): the script did not reach its end"
done
finish_checks "all ${#cases[@]} keys, inside the dialog, outside it and in window mode, let the script go on"
