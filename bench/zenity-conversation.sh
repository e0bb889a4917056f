#!/bin/bash
# The conversation as a shell script would hold it: one zenity dialog per box,
# the next box chosen from the table of boxes by the button pressed. The
# benchmark runs it beside the program to see what a box costs this way.
#
#   zenity-conversation.sh TABLE     TABLE: tests/conversation.tsv
#
# Yes/No and OK/Cancel are questions whose Cancel button is the second one,
# Abort/Retry/Ignore a question of three extra buttons, a remark an info,
# warning or error dialog by its icon.
set -u

table=${1:?usage: zenity-conversation.sh TABLE}
title=Болтомозг

declare -A style next text
while IFS=$'\t' read -r name word transitions words; do
    [[ -z $name || $name == \#* ]] && continue
    style[$name]=$word
    next[$name]=$transitions
    text[$name]=$words
done <"$table"

icon_of() {
    case $(($1 & 0xF0)) in
    16) echo dialog-error ;;
    32) echo dialog-question ;;
    48) echo dialog-warning ;;
    *) echo dialog-information ;;
    esac
}

box=B01
while [[ $box != end ]]; do
    word=${style[$box]}
    icon=$(icon_of "$word")
    show=(--title="$title" --text="${text[$box]}" --no-markup --icon-name="$icon")
    case $((word & 0x0F)) in
    0)
        case $icon in
        dialog-error) zenity --error "${show[@]}" ;;
        dialog-warning) zenity --warning "${show[@]}" ;;
        *) zenity --info "${show[@]}" ;;
        esac
        answer=OK
        ;;
    1)
        if zenity --question "${show[@]}" --ok-label=OK --cancel-label=Cancel; then
            answer=OK
        else
            answer=Cancel
        fi
        ;;
    2)
        answer=$(zenity --question --switch "${show[@]}" \
            --extra-button=Abort --extra-button=Retry --extra-button=Ignore)
        ;;
    4)
        if zenity --question "${show[@]}" --ok-label=Yes --cancel-label=No; then
            answer=Yes
        else
            answer=No
        fi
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
