# The manual page agrees with --help: the same commands, each with its usage line as the title of
# its section and the same options there; the general options too. So does the bash completion's
# list of options of each command. Prints what differs.
docs="$(dirname "$CLI_LIB")/../../docs"
man_page="$docs/quarnel.1"
# The page as plain text lines: roff's "\-" and "\e" unescaped.
sed -e 's/\\-/-/g' -e 's/\\e/\\/g' "$man_page" >page

# Options of a help text: the first word of each option line.
help_options() { sed -n 's/^  \(--*[A-Za-z][-a-z]*\).*/\1/p'; }
# Options of a part of the page: those that start a .TP item.
page_options() { sed -n 's/^\.[BIR]*  *"*\(--*[A-Za-z][-a-z]*\).*/\1/p'; }

commands=$(quarnel --help | sed -n '/^commands:/,/^$/s/^  \([a-z][a-z]*\) .*/\1/p')
page_commands=$(sed -n 's/^\.SS "quarnel \([a-z]*\) .*/\1/p' page)
[ "$commands" = "$page_commands" ] || echo "commands: help has" $commands "- page has" $page_commands

for c in $commands; do
  usage=$(quarnel "$c" --help | sed -n '1,/^$/p' | sed 's/^usage: //' | tr -s ' \n' '  ' |
          sed 's/ *$//')
  sed -n "/^\.SS \"quarnel $c /,/^\.S[SH]/p" page | sed '$d' >section
  title=$(sed -n '1s/^\.SS "\(.*\)"$/\1/p' section)
  [ "$usage" = "$title" ] || printf '%s: usage "%s", page "%s"\n' "$c" "$usage" "$title"
  quarnel "$c" --help | help_options | grep -v -x -e --help | sort >help.opts
  page_options <section | sort -u >page.opts
  diff help.opts page.opts >/dev/null || {
    echo "$c: options only in --help:" $(comm -23 help.opts page.opts)
    echo "$c: options only in the page:" $(comm -13 help.opts page.opts)
  }
  sed -n "s/^ *$c) options=\"\(.*\)\" ;;/\1/p" "$docs/quarnel.bash-completion" | tr ' ' '\n' |
    sort >completion.opts
  diff help.opts completion.opts >/dev/null ||
    echo "$c: completion offers" $(cat completion.opts) "- help has" $(cat help.opts)
done

quarnel --help | help_options | sort >help.opts
sed -n '/^\.SH OPTIONS/,/^\.SH/p' page | page_options | sort -u >page.opts
diff help.opts page.opts >/dev/null || echo "general options differ:" $(cat help.opts) "/" $(cat page.opts)
