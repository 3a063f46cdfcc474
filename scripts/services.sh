# Services for the tests, started on loopback and stopped when the calling shell exits.
# Sourced by scripts/test.

start_test_services() {
  VDV_SERVICES_DIR=$(mktemp -d /tmp/vodiduvor-services.XXXXXX)
  export VDV_SERVICES_DIR
  trap stop_test_services EXIT
  for starter in scripts/services.d/*.sh; do
    [ -e "$starter" ] || continue
    # shellcheck disable=SC1090
    source "$starter"
  done
}

stop_test_services() {
  local stopper
  for stopper in "${VDV_STOP_HOOKS[@]:-}"; do
    [ -n "$stopper" ] && eval "$stopper" || true
  done
  [ -n "${VDV_SERVICES_DIR:-}" ] && rm -rf "$VDV_SERVICES_DIR"
}
VDV_STOP_HOOKS=()
