# Bash completion of vodiduvor: its commands and options, and the names of countries, provinces
# and cities from the catalogue the line's --db (else $VODIDUVOR_DB, else the default file) names.
# The command itself tells what may stand at the cursor (vodiduvor complete LINE).

_vodiduvor() {
  local program=${COMP_WORDS[0]}
  local cur=${COMP_WORDS[COMP_CWORD]}
  local -a lines
  mapfile -t lines < <("$program" complete "${COMP_LINE:0:COMP_POINT}" 2>/dev/null)
  COMPREPLY=()
  ((${#lines[@]} >= 2)) || return 0
  if [[ ${lines[0]} == files ]]; then
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    return 0
  fi
  # The shell splits words at more characters than blanks (":" and "=" among them), and a reply
  # replaces only the part of the typed word after the last of them.
  local typed=${lines[1]} before=""
  [[ $typed == *"$cur" ]] && before=${typed%"$cur"}
  local candidate quoted
  for candidate in "${lines[@]:2}"; do
    printf -v quoted '%q' "$candidate"
    COMPREPLY+=("${quoted#"$before"}")
  done
  # A scheme or a value that ends in ":" or "=" goes on without a blank.
  if ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == *[:=/] ]]; then
    compopt -o nospace 2>/dev/null
  fi
  return 0
}
complete -F _vodiduvor vodiduvor
