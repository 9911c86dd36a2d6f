# bash completion for octavo: its commands, each command's options, and files.
_octavo() {
  local cur prev words cword
  _init_completion || return
  local commands="build blocks link extract check dict licences"
  local command="" i
  for ((i = 1; i < cword; i++)); do
    case "${words[i]}" in
      build | blocks | link | extract | check | dict | licences) command=${words[i]}; break ;;
    esac
  done
  case "$prev" in
    -o | --output | --header | --text | --reader) _filedir; return ;;
    --from) COMPREPLY=($(compgen -W "markdown text html docx odt epub rst latex org rtf fb2 ipynb docbook mediawiki commonmark gfm" -- "$cur")); return ;;
    --for) COMPREPLY=($(compgen -W "linux-x86_64 linux-arm64 windows-x86_64" -- "$cur")); return ;;
    --title | --info | --heading) return ;;
  esac
  local options
  case "$command" in
    "") options="--help --help-all --version" ;;
    build) options="-o --output --from --title --info --heading --volumes --web --for --reader --strict --help" ;;
    blocks) options="--header --text --strict --help" ;;
    link) options="--header --text -o --output --web --for --reader --force --help" ;;
    extract) options="--source --header --text --help" ;;
    check) options="--header --text --help" ;;
    dict | licences) options="--help" ;;
  esac
  if [[ -z $command && $cur != -* ]]; then
    COMPREPLY=($(compgen -W "$commands" -- "$cur"))
  elif [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [[ $command == build ]]; then
    _filedir '@(md|txt|html|htm|xhtml|docx|odt|epub|rst|tex|latex|org|rtf|fb2|ipynb|docbook|dbk|wiki)'
  elif [[ $command == blocks ]]; then
    _filedir '@(md|txt)'
  else
    _filedir
  fi
}
complete -F _octavo octavo
