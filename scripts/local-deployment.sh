# Sourced by the scripts that run the client against a freightd on this machine.
# write_local_deployment FILE TCP UDP HTTP: the deployment settings that point the client at that
# service's ports; callers append further sections (keys, links) to the file.
write_local_deployment() {
  cat > "$1" <<INI
[service]
servers=127.0.0.1
port=$2
echo_port=$3
[web]
host=127.0.0.1
port=$4
INI
}
