# Sourced by scripts/package: the GUIDs and the summary stamps that make the Windows Installer
# package the same bytes from the same commit.

# name_guid TEXT prints a GUID in Windows Installer's form ({8-4-4-4-12}, upper case) made from
# TEXT's SHA-256, marked as a name-based GUID (version 5, RFC 4122 variant): the same for the same
# TEXT, another for another.
name_guid() {  # text
  local h
  h=$(printf '%s' "$1" | sha256sum | tr a-f A-F)
  printf '{%s-%s-5%s-8%s-%s}' "${h:0:8}" "${h:8:4}" "${h:13:3}" "${h:17:3}" "${h:20:12}"
}

# hex_bytes HEX writes the bytes a string of hex digits spells.
hex_bytes() {  # hex
  printf "$(sed 's/../\\x&/g' <<<"$1")"
}

# filetime_bytes EPOCH prints, as hex, the 8 little-endian bytes of a Windows FILETIME for the Unix
# time EPOCH (100 ns units since 1601).
filetime_bytes() {  # epoch
  local big
  big=$(printf '%016x' $(( ($1 + 11644473600) * 10000000 )))
  printf '%s' "${big:14:2}${big:12:2}${big:10:2}${big:8:2}${big:6:2}${big:4:2}${big:2:2}${big:0:2}"
}

# stamp_msi_summary MSI EPOCH: wixl writes the package code (the summary's revision number) at
# random and its times of creation and last saving as the time it runs. Here the times become
# EPOCH and the code one made from the package's other bytes, so a package with other contents
# gets another. The summary is rewritten in place, byte for byte: the code is a 39-byte string
# (type 0x1e) and the two times follow it as FILETIMEs (type 0x40), in property order.
stamp_msi_summary() {  # msi epoch
  local msi=$1 epoch=$2 offsets at time
  offsets=$(LC_ALL=C grep -obUaP '\x1e\x00\x00\x00\x27\x00\x00\x00\{' "$msi" | cut -d: -f1)
  [ "$(wc -w <<<"$offsets")" -eq 1 ] ||
    { echo "stamp_msi_summary: no single package code in $msi" >&2; return 1; }
  at=$((offsets + 8))
  for time in $((at + 40)) $((at + 52)); do
    [ "$(od -An -tx1 -j"$time" -N4 "$msi" | tr -d ' ')" = 40000000 ] ||
      { echo "stamp_msi_summary: no FILETIME at byte $time of $msi" >&2; return 1; }
    hex_bytes "$(filetime_bytes "$epoch")" | dd of="$msi" bs=1 seek=$((time + 4)) conv=notrunc status=none
  done
  printf '{00000000-0000-0000-0000-000000000000}' | dd of="$msi" bs=1 seek="$at" conv=notrunc status=none
  name_guid "$(sha256sum <"$msi")" | dd of="$msi" bs=1 seek="$at" conv=notrunc status=none
}
