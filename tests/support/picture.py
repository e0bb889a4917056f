"""Pictures of windows on a virtual display, taken once they have stopped
changing: a program paints its window after showing it, so a picture taken
at once may show it half drawn.

    python3 -m picture OUT.png WINDOW-NAME PROGRAM [ARGUMENT...]

starts PROGRAM on a display of its own, waits for its first visible window
whose name matches WINDOW-NAME, and saves the still picture of it."""
import subprocess
import sys
import time

from xdisplay import XDisplay

TIMEOUT = 30


def grab(env, window):
    """The window's pixels as a PPM image, by ImageMagick's import."""
    return subprocess.run(["import", "-window", str(window), "-depth", "8", "-strip", "ppm:-"],
                          env=env, stdin=subprocess.DEVNULL, capture_output=True, check=True,
                          timeout=TIMEOUT).stdout


def drawn(ppm):
    """Whether anything is drawn: a window not painted yet is of one colour."""
    width, height = ppm.split(maxsplit=3)[1:3]  # "P6", width, height, "255\n" and the pixels
    pixels = ppm[-3 * int(width) * int(height):]
    return pixels != pixels[:3] * (len(pixels) // 3)


def still_picture(env, window="root", timeout=TIMEOUT):
    """The window's picture as PNG bytes, once two grabs in a row are the
    same and show something drawn."""
    deadline = time.monotonic() + timeout
    last, ppm = None, grab(env, window)
    while ppm != last or not drawn(ppm):
        if time.monotonic() > deadline:
            raise AssertionError(f"window {window} did not stop changing within {timeout} s")
        last, ppm = ppm, grab(env, window)
    return subprocess.run(["convert", "ppm:-", "-strip", "png:-"], input=ppm,
                          capture_output=True, check=True, timeout=TIMEOUT).stdout


def main(out, name, *program):
    with XDisplay() as display:
        process = subprocess.Popen(program, env=display.env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            window = display.next_window(set(), process, "its first window", name)
            png = still_picture(display.env, window)
        finally:
            process.kill()
            process.wait()
    with open(out, "wb") as f:
        f.write(png)
    print("wrote " + out)


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
