# Sourced by the scripts that build a library from Debian's own source
# package: downloads source packages with a private apt configuration, so the
# system's apt configuration is left alone (the deb-src entry, its package
# lists and apt's state live in the sources folder while they are needed).

# The archive and keyring the system's own Debian entry uses, so the source
# matches the binary packages it was built from.
debian_system_archive() {
  local uri="" keyring="" file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # The first deb822 stanza of type deb for the main archive (not security).
    read -r uri keyring < <(awk '
      BEGIN { RS = ""; FS = "\n" }
      {
        type = uris = signed = ""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^Types:/) type = $i
          if ($i ~ /^URIs:/) { uris = $i; sub(/^URIs:[ \t]*/, "", uris); sub(/[ \t].*/, "", uris) }
          if ($i ~ /^Signed-By:/) { signed = $i; sub(/^Signed-By:[ \t]*/, "", signed) }
        }
        if (type ~ /[ \t]deb([ \t]|$)/ && uris != "" && uris !~ /security/) { print uris, signed; exit }
      }' "$file") || true
    [ -n "$uri" ] && break
  done
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' \
      /etc/apt/sources.list)
  fi
  [ -n "$uri" ] || uri=http://deb.debian.org/debian
  [ -n "$keyring" ] || keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  echo "$uri $keyring"
}

# debian_source_download SOURCES_DIR PACKAGE[=VERSION]...
# Downloads the source packages (.dsc and its files) into SOURCES_DIR.
debian_source_download() {
  mkdir -p "$1"
  local sources
  sources=$(cd "$1" && pwd)
  shift
  local codename uri keyring apt_dir
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}")
  read -r uri keyring < <(debian_system_archive)
  apt_dir=$sources/apt
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  cat >"$apt_dir/sources.list.d/debian-src.sources" <<EOF
Types: deb-src
URIs: $uri
Suites: $codename
Components: main
Signed-By: $keyring
EOF
  local options=(
    -o Dir::Etc::SourceList=/dev/null
    -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
    -o Dir::State::Lists="$apt_dir/lists"
    -o Dir::Cache="$apt_dir/cache"
    -o Debug::NoLocking=true
    -o APT::Sandbox::User=root
  )
  local status=0
  apt-get "${options[@]}" -qq update &&
    (cd "$sources" && apt-get "${options[@]}" -qq source --download-only "$@") || status=$?
  # The lists only served this download.
  rm -rf "$apt_dir"
  return $status
}
