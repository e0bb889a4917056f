"""The expected conversation, read from tests/conversation.tsv, and the
conversations that the tests hold, found from the table alone: a small set
that together shows every box and takes every transition (plan), and the
longest (longest). Independent of the program: nothing here reads its code
but the box model's definition (src/messagebox.h, through boxmodel)."""

from collections import deque

import boxmodel
import tsv

PROGRAM_NAME = "Болтомозг"
END = "end"

# As src/messagebox.h defines them: the buttons of the set in the style
# word's low bits, left to right, and the one that Esc presses (None for
# none); a button's result by its name; the icon in the next bits by the
# name of its word in the tables of words (src/words).
BUTTON_SETS = boxmodel.BUTTON_SETS
ESCAPES = boxmodel.ESCAPES
RESULTS = boxmodel.RESULTS
ICONS = boxmodel.ICONS
TYPEMASK, ICONMASK = boxmodel.TYPEMASK, boxmodel.ICONMASK


class Entry:
    """One box of the table. `next` maps each button to the next box or END;
    a remark has the single button OK."""

    def __init__(self, name, style, text, next):
        self.name = name
        self.style = style
        self.text = text
        self.next = next

    @property
    def buttons(self):
        return BUTTON_SETS[self.style & TYPEMASK]

    @property
    def remark(self):
        return len(self.buttons) == 1

    def __repr__(self):
        return f"{self.name} {self.text[:30]!r}"


def load(path):
    """Reads the table: box, style word, transitions, text; tab-separated."""
    table = {}
    for number, (name, style, transitions, text) in tsv.rows(path):
        style = int(style, 16)
        if (style & TYPEMASK not in BUTTON_SETS or style & ICONMASK not in ICONS
                or style & ~(TYPEMASK | ICONMASK)):
            raise ValueError(
                f"{path}:{number}: style word {style:#x} is not one the program uses"
            )
        if transitions == END:
            next = {"OK": END}
        elif transitions.startswith(">"):
            next = {"OK": transitions[1:]}
        else:
            next = dict(t.split(">") for t in transitions.split())
        entry = Entry(name, style, text, next)
        if set(next) != set(entry.buttons):
            raise ValueError(
                f"{path}:{number}: {name} has transitions for {sorted(next)}, "
                f"its buttons are {entry.buttons}"
            )
        table[name] = entry
    for entry in table.values():
        for target in entry.next.values():
            if target != END and target not in table:
                raise ValueError(f"{entry.name} leads to {target}, which is not in the table")
    return table


def walk(table, answers, start="B01"):
    """The boxes that a conversation shows for the given answers, in order;
    raises when the answers do not end the conversation exactly."""
    boxes, current = [], start
    for answer in answers:
        if current == END:
            raise ValueError(f"answers {answers} go past the end")
        entry = table[current]
        boxes.append(current)
        current = entry.next[answer]
    if current != END:
        raise ValueError(f"answers {answers} stop at {current}, before the end")
    return boxes


def conversations(table, start="B01"):
    """Every conversation that shows no box twice (the Retry loop could make
    one as long as anyone likes), each a list of (box, button), in the order
    of the buttons from left to right."""

    def ways(name, on_way):
        for button in table[name].buttons:
            target = table[name].next[button]
            if target == END:
                yield [(name, button)]
            elif target not in on_way:
                for rest in ways(target, on_way | {target}):
                    yield [(name, button)] + rest

    return list(ways(start, {start}))


def longest(table, start="B01"):
    """The conversation with the most boxes, none shown twice; of equally long
    ones the first, by the buttons from left to right."""
    return max(conversations(table, start), key=len)


def first_boxes(table, start="B01"):
    """Each button set that the conversation shows, by its buttons: its box
    that the fewest answers reach (of as few, the first by the buttons from
    left to right) and those answers."""
    found, seen, todo = {}, {start}, deque([(start, [])])
    while todo:
        name, answers = todo.popleft()
        found.setdefault(table[name].buttons, (name, answers))
        for button in table[name].buttons:
            target = table[name].next[button]
            if target != END and target not in seen:
                seen.add(target)
                todo.append((target, answers + [button]))
    return found


def transitions(table):
    """Every transition of the table: (box, button)."""
    return {(name, button) for name, entry in table.items() for button in entry.next}


def plan(table, start="B01"):
    """Whole conversations, each a list of (box, button), that together take
    every transition. Greedy: each new conversation is the way from the start
    to an end that takes the most transitions not taken yet. A transition
    back to a box on the way (the Retry loop) is taken once by a conversation
    of its own, which then goes on forward."""
    # Transitions that go back to a box on the way from the start.
    back, on_way, done = set(), set(), set()

    def visit(name):
        on_way.add(name)
        for button, target in table[name].next.items():
            if target == END:
                continue
            if target in on_way:
                back.add((name, button))
            elif target not in done:
                visit(target)
        on_way.discard(name)
        done.add(name)

    visit(start)
    forward = {t: table[t[0]].next[t[1]] for t in transitions(table) if t not in back}
    untaken = set(transitions(table))

    def best_way(origin):
        """The forward way from `origin` to an end with the most untaken
        transitions (ties: the shorter way, then the table's order)."""
        memo = {}

        def best(name):
            if name == END:
                return (0, 0, ())
            if name not in memo:
                choices = []
                for button in table[name].buttons:
                    if (name, button) not in forward:
                        continue
                    gain, length, rest = best(forward[(name, button)])
                    gain += (name, button) in untaken
                    choices.append((gain, -(length + 1), ((name, button),) + rest))
                gain, negative_length, way = max(choices, key=lambda c: (c[0], c[1]))
                memo[name] = (gain, -negative_length, way)
            return memo[name]

        return best(origin)

    def shortest_way(origin, goal):
        seen, todo = {origin: ()}, deque([origin])
        while todo:
            name = todo.popleft()
            if name == goal:
                return list(seen[name])
            for button in table[name].buttons:
                target = forward.get((name, button))
                if target and target != END and target not in seen:
                    seen[target] = seen[name] + ((name, button),)
                    todo.append(target)
        raise ValueError(f"{goal} cannot be reached from {origin}")

    conversations = []
    for name, button in sorted(back):
        way = shortest_way(start, name) + [(name, button)]
        untaken.difference_update(way)
        rest = best_way(table[name].next[button])[2]
        untaken.difference_update(rest)
        conversations.append(way + list(rest))
    while untaken:
        gain, _, way = best_way(start)
        if gain == 0:
            raise ValueError(f"no conversation takes {sorted(untaken)}")
        untaken.difference_update(way)
        conversations.append(list(way))
    return conversations
