# Sourced by tests that write a registry of their own: copy_prefix SOURCE COPY makes COPY a scratch
# copy of the Wine prefix SOURCE, its registry files copied and drive_c linked file by file (Wine
# writes new files there, none in place), so nothing the test writes reaches the prefix it came from.
copy_prefix() {  # source copy
  mkdir -p "$2"
  cp -a "$1/dosdevices" "$1/"*.reg "$1/.update-timestamp" "$2/"
  [ ! -e "$1/.vorel-ready" ] || cp -a "$1/.vorel-ready" "$2/"
  cp -al "$1/drive_c" "$2/drive_c"
}
