# bash completion for vantrel-machine. Written by `vantrel-machine docs --completion`.
# Source it, or install it as /usr/share/bash-completion/completions/vantrel-machine.
_vantrel_machine()
{
    local cur="${COMP_WORDS[COMP_CWORD]}" path="" word words=""
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        case "$path/$word" in
        /create|/path|/ls|/attrib|/trace|/reg|/reg/query|/reg/set|/reg/delete|/reg/import|/reg/export|/install|/snapshot|/diff) path="$path/$word" ;;
        esac
    done
    case "$path" in
    "") words="create path ls attrib trace reg install snapshot diff --help -h --version --machine" ;;
    "/create") words="--help -h --user --computer --codepage --language" ;;
    "/path") words="--help -h --windows -w" ;;
    "/ls") words="--help -h" ;;
    "/attrib") words="--help -h" ;;
    "/trace") words="--help -h --call --clear" ;;
    "/reg") words="query set delete import export --help -h" ;;
    "/reg/query") words="--help -h" ;;
    "/reg/set") words="--help -h" ;;
    "/reg/delete") words="--help -h" ;;
    "/reg/import") words="--help -h" ;;
    "/reg/export") words="--help -h --regedit4" ;;
    "/install") words="--help -h --kit" ;;
    "/snapshot") words="--help -h" ;;
    "/diff") words="--help -h" ;;
    esac
    COMPREPLY=($(compgen -W "$words" -- "$cur"))
    if [ ${#COMPREPLY[@]} -eq 0 ]; then
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -o filenames -F _vantrel_machine vantrel-machine
