#!/bin/bash
# The conversation as a shell script would hold it: one zenity dialog per box,
# the next box chosen from the table of boxes by the button pressed. The
# benchmark runs it beside the program to see what a box costs this way.
#
#   zenity-conversation.sh TABLE     TABLE: tests/conversation.tsv
#
# The button sets and icons are the program's own (src/messagebox.h, read by
# src/words/boxmodel.py): a box of one button is an info, warning or error
# dialog by its icon, one of two a question with their labels, one of more
# a question of as many extra buttons.
set -u

table=${1:?usage: zenity-conversation.sh TABLE}
title=Болтомозг
top=$(cd "$(dirname "$0")/.." && pwd)

declare -A buttons icons masks
while IFS=$'\t' read -r kind value names _; do
    case $kind in
    mask) masks[$value]=$names ;;
    set) buttons[$((value))]=$names ;;
    icon) icons[$((value))]=$names ;;
    esac
done < <("$top/tools/run-python" "$top/src/words/boxmodel.py")

declare -A style next text
while IFS=$'\t' read -r name word transitions words; do
    [[ -z $name || $name == \#* ]] && continue
    style[$name]=$word
    next[$name]=$transitions
    text[$name]=$words
done <"$table"

# The theme's icon and zenity's kind of message for an icon of the model.
icon_of() {
    case ${icons[$(($1 & masks[ICONMASK]))]:-} in
    stop) echo dialog-error error ;;
    question) echo dialog-question info ;;
    exclamation) echo dialog-warning warning ;;
    *) echo dialog-information info ;;
    esac
}

box=B01
while [[ $box != end ]]; do
    word=${style[$box]}
    read -r icon message < <(icon_of "$word")
    read -ra shown <<<"${buttons[$((word & masks[TYPEMASK]))]}"
    show=(--title="$title" --text="${text[$box]}" --no-markup --icon-name="$icon")
    case ${#shown[@]} in
    1)
        zenity --"$message" "${show[@]}"
        answer=${shown[0]}
        ;;
    2)
        if zenity --question "${show[@]}" --ok-label="${shown[0]}" --cancel-label="${shown[1]}"
        then
            answer=${shown[0]}
        else
            answer=${shown[1]}
        fi
        ;;
    *)
        extra=()
        for button in "${shown[@]}"; do
            extra+=(--extra-button="$button")
        done
        answer=$(zenity --question --switch "${show[@]}" "${extra[@]}")
        ;;
    esac
    transitions=${next[$box]}
    case $transitions in
    end) box=end ;;
    \>*) box=${transitions#>} ;;
    *)
        box=end # an answer that the question does not expect ends it all
        for t in $transitions; do
            [[ ${t%%>*} == "$answer" ]] && box=${t#*>}
        done
        ;;
    esac
done
exit 0
