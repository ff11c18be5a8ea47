#!/usr/bin/python3
# A model of the dictionary's entry pool, written from its description alone,
# for checking the key order of the C++ dictionary over add and remove runs.
#
# Blocks of 32 slots, each with a free list that starts in ascending slot
# order and takes freed slots at its head. An open list of blocks with a free
# slot and a full list: a new entry takes the first free slot of the last
# open block (of a new block appended to the open list when none is open); a
# block whose last free slot is taken moves to the end of the full list, and
# removing from a full block moves it back to the end of the open list.
# Enumeration: the open blocks from first to last, used slots ascending, then
# the full blocks from first to last, slots descending.
#
# Input lines: "add KEY", "remove KEY", "clear", "order". Each "order" prints
# the keys in enumeration order, separated by spaces, on one line.
import sys

SLOTS = 32


class Block:
    def __init__(self):
        self.slots = [None] * SLOTS
        self.free = list(range(SLOTS))


class Pool:
    def __init__(self):
        self.open = []
        self.full = []
        self.where = {}  # key -> (block, slot)

    def add(self, key):
        if key in self.where:
            return
        if not self.open:
            self.open.append(Block())
        block = self.open[-1]
        if len(block.free) == 1:
            self.open.remove(block)
            self.full.append(block)
        slot = block.free.pop(0)
        block.slots[slot] = key
        self.where[key] = (block, slot)

    def remove(self, key):
        if key not in self.where:
            return
        block, slot = self.where.pop(key)
        if not block.free:
            self.full.remove(block)
            self.open.append(block)
        block.slots[slot] = None
        block.free.insert(0, slot)

    def order(self):
        keys = []
        for block in self.open:
            keys.extend(k for k in block.slots if k is not None)
        for block in self.full:
            keys.extend(reversed(block.slots))
        return keys


def main():
    pool = Pool()
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "add":
            pool.add(words[1])
        elif words[0] == "remove":
            pool.remove(words[1])
        elif words[0] == "clear":
            pool = Pool()
        elif words[0] == "order":
            print(" ".join(pool.order()))


main()
