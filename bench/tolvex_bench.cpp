// The Tolvex interpreter beside Lua 5.4 on the usual small interpreter programs: recursive Fibonacci, n-body,
// spectral norm, a sieve, string building and splitting, table churn, a quicksort and a tokenizer. Each program is
// written the same way in both languages: the same algorithm, the same loops and the same arithmetic in the same
// order (so that the floating-point results agree to the last digit), arrays where Lua has arrays and text-named
// elements where Lua has string keys. Lua's side is written as Lua is usually written (locals, local functions);
// Tolvex's as Tolvex is (globals in the main program, locals in functions, the language's own text functions char
// and parse where Lua has string.sub and string.match). No program is shaped to a shortcut of either interpreter.
// Both print what they computed, and the row fails when the two results differ, so neither side can skip work.
//
// Both run on one thread and are timed in processor time, as the best of several runs (a loaded machine only ever
// adds time). Tolvex runs in this process: the run of the program (its load included) less that of an empty script.
// Lua runs as a separate process through a timer script that compiles the program, runs it once to warm the
// interpreter's memory, collects the garbage, then runs it again and writes the processor time of that run and the
// program's result: start-up and compilation fall outside the time by construction. vs_lua is Lua's time over ours,
// above 1 when Tolvex is faster. A script sending 10^4 commands through the dispatcher is timed alone (Lua has no
// such commands, so that row has no peer).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/smoke_run.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "platform/testing/temp_folder.h"
#include "platform/wide_text.h"
#include "script/tolvex.h"

extern char** environ;

namespace {

// One program in both languages. "@N@" in either text stands for the size: the measured size in the release build,
// a small one in the smoke run of the test kind.
struct cProgram {
    const char* name;
    int size;
    int smokeSize;
    const char* tolvex;
    const char* lua;
};

const cProgram kPrograms[] = {
    // Fib(n), n the size, by the two recursive calls.
    {"recursive Fibonacci", 27, 12,
     R"tlx(function fib(n)
if n<2
return n
end
return fib(n-1)+fib(n-2)
end
r=fib(@N@)
print trunc(r,0)
)tlx",
     R"lua(local function fib(n)
  if n < 2 then
    return n
  end
  return fib(n - 1) + fib(n - 2)
end
return string.format("%.0f", fib(@N@))
)lua"},
    // Five bodies, the size steps of 0.01, the energy before and after.
    {"n-body", 5000, 5,
     R"tlx(function energy()
local i j dx dy dz
e=0
for i=1 to 5
e=e+0.5*m[i]*(vx[i]*vx[i]+vy[i]*vy[i]+vz[i]*vz[i])
for j=i+1 to 5
dx=x[i]-x[j]
dy=y[i]-y[j]
dz=z[i]-z[j]
e=e-m[i]*m[j]/sqr(dx*dx+dy*dy+dz*dz)
end
end
end
function advance(dt)
local i j dx dy dz d2 mag
for i=1 to 5
for j=i+1 to 5
dx=x[i]-x[j]
dy=y[i]-y[j]
dz=z[i]-z[j]
d2=dx*dx+dy*dy+dz*dz
mag=dt/(d2*sqr(d2))
vx[i]=vx[i]-dx*m[j]*mag
vy[i]=vy[i]-dy*m[j]*mag
vz[i]=vz[i]-dz*m[j]*mag
vx[j]=vx[j]+dx*m[i]*mag
vy[j]=vy[j]+dy*m[i]*mag
vz[j]=vz[j]+dz*m[i]*mag
end
end
for i=1 to 5
x[i]=x[i]+dt*vx[i]
y[i]=y[i]+dt*vy[i]
z[i]=z[i]+dt*vz[i]
end
end
pi=3.141592653589793
sm=4*pi*pi
dp=365.24
x[1]=0
y[1]=0
z[1]=0
vx[1]=0
vy[1]=0
vz[1]=0
m[1]=sm
x[2]=4.84143144246472090e+00
y[2]=-1.16032004402742839e+00
z[2]=-1.03622044471123109e-01
vx[2]=1.66007664274403694e-03*dp
vy[2]=7.69901118419740425e-03*dp
vz[2]=-6.90460016972063023e-05*dp
m[2]=9.54791938424326609e-04*sm
x[3]=8.34336671824457987e+00
y[3]=4.12479856412430479e+00
z[3]=-4.03523417114321381e-01
vx[3]=-2.76742510726862411e-03*dp
vy[3]=4.99852801234917238e-03*dp
vz[3]=2.30417297573763929e-05*dp
m[3]=2.85885980666130812e-04*sm
x[4]=1.28943695621391310e+01
y[4]=-1.51111514016986312e+01
z[4]=-2.23307578892655734e-01
vx[4]=2.96460137564761618e-03*dp
vy[4]=2.37847173959480950e-03*dp
vz[4]=-2.96589568540237556e-05*dp
m[4]=4.36624404335156298e-05*sm
x[5]=1.53796971148509165e+01
y[5]=-2.59193146099879641e+01
z[5]=1.79258772950371181e-01
vx[5]=2.68067772490389322e-03*dp
vy[5]=1.62824170038242295e-03*dp
vz[5]=-9.51592254519715870e-05*dp
m[5]=5.15138902046611451e-05*sm
px=0
py=0
pz=0
for i=1 to 5
px=px+vx[i]*m[i]
py=py+vy[i]*m[i]
pz=pz+vz[i]*m[i]
end
vx[1]=-px/sm
vy[1]=-py/sm
vz[1]=-pz/sm
energy()
e0=e
for k=1 to @N@
advance(0.01)
end
energy()
print trunc(e0,9) trunc(e,9)
)tlx",
     R"lua(local pi = 3.141592653589793
local sm = 4 * pi * pi
local dp = 365.24
local x, y, z, vx, vy, vz, m = {}, {}, {}, {}, {}, {}, {}
x[1] = 0
y[1] = 0
z[1] = 0
vx[1] = 0
vy[1] = 0
vz[1] = 0
m[1] = sm
x[2] = 4.84143144246472090e+00
y[2] = -1.16032004402742839e+00
z[2] = -1.03622044471123109e-01
vx[2] = 1.66007664274403694e-03 * dp
vy[2] = 7.69901118419740425e-03 * dp
vz[2] = -6.90460016972063023e-05 * dp
m[2] = 9.54791938424326609e-04 * sm
x[3] = 8.34336671824457987e+00
y[3] = 4.12479856412430479e+00
z[3] = -4.03523417114321381e-01
vx[3] = -2.76742510726862411e-03 * dp
vy[3] = 4.99852801234917238e-03 * dp
vz[3] = 2.30417297573763929e-05 * dp
m[3] = 2.85885980666130812e-04 * sm
x[4] = 1.28943695621391310e+01
y[4] = -1.51111514016986312e+01
z[4] = -2.23307578892655734e-01
vx[4] = 2.96460137564761618e-03 * dp
vy[4] = 2.37847173959480950e-03 * dp
vz[4] = -2.96589568540237556e-05 * dp
m[4] = 4.36624404335156298e-05 * sm
x[5] = 1.53796971148509165e+01
y[5] = -2.59193146099879641e+01
z[5] = 1.79258772950371181e-01
vx[5] = 2.68067772490389322e-03 * dp
vy[5] = 1.62824170038242295e-03 * dp
vz[5] = -9.51592254519715870e-05 * dp
m[5] = 5.15138902046611451e-05 * sm
local px, py, pz = 0, 0, 0
for i = 1, 5 do
  px = px + vx[i] * m[i]
  py = py + vy[i] * m[i]
  pz = pz + vz[i] * m[i]
end
vx[1] = -px / sm
vy[1] = -py / sm
vz[1] = -pz / sm
local function energy()
  local e = 0
  for i = 1, 5 do
    e = e + 0.5 * m[i] * (vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i])
    for j = i + 1, 5 do
      local dx = x[i] - x[j]
      local dy = y[i] - y[j]
      local dz = z[i] - z[j]
      e = e - m[i] * m[j] / math.sqrt(dx * dx + dy * dy + dz * dz)
    end
  end
  return e
end
local function advance(dt)
  for i = 1, 5 do
    for j = i + 1, 5 do
      local dx = x[i] - x[j]
      local dy = y[i] - y[j]
      local dz = z[i] - z[j]
      local d2 = dx * dx + dy * dy + dz * dz
      local mag = dt / (d2 * math.sqrt(d2))
      vx[i] = vx[i] - dx * m[j] * mag
      vy[i] = vy[i] - dy * m[j] * mag
      vz[i] = vz[i] - dz * m[j] * mag
      vx[j] = vx[j] + dx * m[i] * mag
      vy[j] = vy[j] + dy * m[i] * mag
      vz[j] = vz[j] + dz * m[i] * mag
    end
  end
  for i = 1, 5 do
    x[i] = x[i] + dt * vx[i]
    y[i] = y[i] + dt * vy[i]
    z[i] = z[i] + dt * vz[i]
  end
end
local e0 = energy()
for k = 1, @N@ do
  advance(0.01)
end
return string.format("%.9f %.9f", e0, energy())
)lua"},
    // Ten rounds of the size-by-size matrix on a vector and its transpose.
    {"spectral norm", 100, 8,
     R"tlx(n=@N@
for i=1 to n
u[i]=1
end
for k=1 to 10
for i=1 to n
s=0
for j=1 to n
s=s+u[j]/((i+j-2)*(i+j-1)/2+i)
end
w[i]=s
end
for i=1 to n
s=0
for j=1 to n
s=s+w[j]/((i+j-2)*(i+j-1)/2+j)
end
v[i]=s
end
for i=1 to n
s=0
for j=1 to n
s=s+v[j]/((i+j-2)*(i+j-1)/2+i)
end
w[i]=s
end
for i=1 to n
s=0
for j=1 to n
s=s+w[j]/((i+j-2)*(i+j-1)/2+j)
end
u[i]=s
end
end
vbv=0
vv=0
for i=1 to n
vbv=vbv+u[i]*v[i]
vv=vv+v[i]*v[i]
end
print trunc(sqr(vbv/vv),9)
)tlx",
     R"lua(local n = @N@
local u, v, w = {}, {}, {}
for i = 1, n do
  u[i] = 1
end
for k = 1, 10 do
  for i = 1, n do
    local s = 0
    for j = 1, n do
      s = s + u[j] / ((i + j - 2) * (i + j - 1) / 2 + i)
    end
    w[i] = s
  end
  for i = 1, n do
    local s = 0
    for j = 1, n do
      s = s + w[j] / ((i + j - 2) * (i + j - 1) / 2 + j)
    end
    v[i] = s
  end
  for i = 1, n do
    local s = 0
    for j = 1, n do
      s = s + v[j] / ((i + j - 2) * (i + j - 1) / 2 + i)
    end
    w[i] = s
  end
  for i = 1, n do
    local s = 0
    for j = 1, n do
      s = s + w[j] / ((i + j - 2) * (i + j - 1) / 2 + j)
    end
    u[i] = s
  end
end
local vbv, vv = 0, 0
for i = 1, n do
  vbv = vbv + u[i] * v[i]
  vv = vv + v[i] * v[i]
end
return string.format("%.9f", math.sqrt(vbv / vv))
)lua"},
    // The primes up to the size.
    {"sieve", 200000, 1000,
     R"tlx(n=@N@
for i=2 to n
f[i]=1
end
c=0
for i=2 to n
if f[i]
c=c+1
for j=i*i to n step i
f[j]=0
end
end
end
print trunc(c,0)
)tlx",
     R"lua(local n = @N@
local f = {}
for i = 2, n do
  f[i] = 1
end
local c = 0
for i = 2, n do
  if f[i] ~= 0 then
    c = c + 1
    for j = i * i, n, i do
      f[j] = 0
    end
  end
end
return string.format("%.0f", c)
)lua"},
    // The size lines of 40 words built by appending, then split word by word.
    {"string building and splitting", 500, 5,
     R"tlx(n=0
t=0
last=""
for k=1 to @N@
s=""
for i=1 to 40
j=i*k
s=s "w" j " "
end
r=s
while len(r)>0
parse r w r
n=n+1
t=t+len(w)
last=w
end
end
print trunc(n,0) trunc(t,0) last
)tlx",
     R"lua(local n, t = 0, 0
local last = ""
for k = 1, @N@ do
  local s = ""
  for i = 1, 40 do
    local j = i * k
    s = s .. "w" .. j .. " "
  end
  local r = s
  while #r > 0 do
    local w
    w, r = string.match(r, "^(%S+)%s*(.*)$")
    n = n + 1
    t = t + #w
    last = w
  end
end
return string.format("%.0f %.0f ", n, t) .. last
)lua"},
    // An array of 2000 reversed into another and back 30 times, then the size updates of 97 keys named by texts.
    {"table churn", 50000, 200,
     R"tlx(n=2000
for i=1 to n
a[i]=i
end
for r=1 to 30
for i=1 to n
b[n+1-i]=a[i]+r
end
for i=1 to n
a[i]=b[i]+1
end
end
for i=0 to 96
h["k" i]=0
end
j=0
for i=1 to @N@
j=j+7
if j>=97
j=j-97
end
h["k" j]=h["k" j]+i
end
s=0
q=0
for i=0 to 96
s=s+h["k" i]*(i+1)
end
for i=1 to n
q=q+a[i]*i
end
print trunc(s,0) trunc(q,0)
)tlx",
     R"lua(local n = 2000
local a, b, h = {}, {}, {}
for i = 1, n do
  a[i] = i
end
for r = 1, 30 do
  for i = 1, n do
    b[n + 1 - i] = a[i] + r
  end
  for i = 1, n do
    a[i] = b[i] + 1
  end
end
for i = 0, 96 do
  h["k" .. i] = 0
end
local j = 0
for i = 1, @N@ do
  j = j + 7
  if j >= 97 then
    j = j - 97
  end
  h["k" .. j] = h["k" .. j] + i
end
local s, q = 0, 0
for i = 0, 96 do
  s = s + h["k" .. i] * (i + 1)
end
for i = 1, n do
  q = q + a[i] * i
end
return string.format("%.0f %.0f", s, q)
)lua"},
    // The size numbers in a scrambled order, sorted in place by a recursive quicksort.
    {"quicksort", 20000, 200,
     R"tlx(function qsort(lo,hi)
local i j p t
if lo<hi
p=a[hi]
i=lo-1
for j=lo to hi-1
if a[j]<=p
i=i+1
t=a[i]
a[i]=a[j]
a[j]=t
end
end
t=a[i+1]
a[i+1]=a[hi]
a[hi]=t
qsort(lo,i)
qsort(i+2,hi)
end
end
n=@N@
x=0
for i=1 to n
x=x+7919
if x>=20011
x=x-20011
end
a[i]=x
end
qsort(1,n)
bad=0
s=0
for i=1 to n
if i>1
if a[i-1]>a[i]
bad=bad+1
end
end
s=s+a[i]*i
end
print trunc(bad,0) trunc(s,0)
)tlx",
     R"lua(local a = {}
local function qsort(lo, hi)
  if lo < hi then
    local p = a[hi]
    local i = lo - 1
    for j = lo, hi - 1 do
      if a[j] <= p then
        i = i + 1
        local t = a[i]
        a[i] = a[j]
        a[j] = t
      end
    end
    local t = a[i + 1]
    a[i + 1] = a[hi]
    a[hi] = t
    qsort(lo, i)
    qsort(i + 2, hi)
  end
end
local n = @N@
local x = 0
for i = 1, n do
  x = x + 7919
  if x >= 20011 then
    x = x - 20011
  end
  a[i] = x
end
qsort(1, n)
local bad, s = 0, 0
for i = 1, n do
  if i > 1 then
    if a[i - 1] > a[i] then
      bad = bad + 1
    end
  end
  s = s + a[i] * i
end
return string.format("%.0f %.0f", bad, s)
)lua"},
    // An expression text repeated the size times, cut into numbers, names and operators character by character.
    {"tokenizer", 2000, 20,
     R"tlx(for d=0 to 9
cls[d]=1
end
letters="abcdefghijklmnopqrstuvwxyz"
for i=1 to 26
cls[char(letters,i)]=2
end
operators="+-*/()"
for i=1 to 6
cls[char(operators,i)]=3
end
cls[" "]=4
t=""
for k=1 to @N@
t=t "12+345*(6-78)/9 x1+yz-" k " "
end
n=len(t)
i=1
nums=0
ids=0
ops=0
sum=0
while i<=n
c=char(t,i)
k=cls[c]
if k==1
v=0
while k==1
v=v*10+c
i=i+1
c=char(t,i)
k=cls[c]
end
nums=nums+1
sum=sum+v
else
if k==2
while k>0&&k<3
i=i+1
c=char(t,i)
k=cls[c]
end
ids=ids+1
else
if k==3
ops=ops+1
end
i=i+1
end
end
end
print trunc(nums,0) trunc(ids,0) trunc(ops,0) trunc(sum,0)
)tlx",
     R"lua(local cls = {}
for d = 0, 9 do
  cls[tostring(d)] = 1
end
local letters = "abcdefghijklmnopqrstuvwxyz"
for i = 1, 26 do
  cls[string.sub(letters, i, i)] = 2
end
local operators = "+-*/()"
for i = 1, 6 do
  cls[string.sub(operators, i, i)] = 3
end
cls[" "] = 4
local t = ""
for k = 1, @N@ do
  t = t .. "12+345*(6-78)/9 x1+yz-" .. k .. " "
end
local n = #t
local i = 1
local nums, ids, ops, sum = 0, 0, 0, 0
while i <= n do
  local c = string.sub(t, i, i)
  local k = cls[c]
  if k == 1 then
    local v = 0
    while k == 1 do
      v = v * 10 + tonumber(c)
      i = i + 1
      c = string.sub(t, i, i)
      k = cls[c]
    end
    nums = nums + 1
    sum = sum + v
  else
    if k == 2 then
      while k > 0 and k < 3 do
        i = i + 1
        c = string.sub(t, i, i)
        k = cls[c]
      end
      ids = ids + 1
    else
      if k == 3 then
        ops = ops + 1
      end
      i = i + 1
    end
  end
end
return string.format("%.0f %.0f %.0f %.0f", nums, ids, ops, sum)
)lua"},
    // The programs below are written as a user writes a small program, with no eye to either interpreter.
    // Nested loops of mixed arithmetic, each round taking one of three ways by comparisons joined by "and".
    {"nested loops with an if and else-if", 2000, 20,
     R"tlx(s=0
c=0
for i=1 to @N@
for j=1 to 100
x=i*j-j*3+i/4
if x>j*10&&i<j*20
s=s+x/j
else
if x<0&&j>50
c=c+1
else
s=s-j
end
end
end
end
print trunc(s,3) trunc(c,0)
)tlx",
     R"lua(local s, c = 0, 0
for i = 1, @N@ do
  for j = 1, 100 do
    local x = i * j - j * 3 + i / 4
    if x > j * 10 and i < j * 20 then
      s = s + x / j
    elseif x < 0 and j > 50 then
      c = c + 1
    else
      s = s - j
    end
  end
end
return string.format("%.3f %.0f", s, c)
)lua"},
    // An array of the size filled and then summed by while loops, ten rounds.
    {"array by while loops", 100000, 100,
     R"tlx(n=@N@
s=0
r=0
while r<10
i=1
while i<=n
a[i]=i+r
i=i+1
end
i=1
while i<=n
s=s+a[i]
i=i+1
end
r=r+1
end
print trunc(s,0)
)tlx",
     R"lua(local n = @N@
local a = {}
local s, r = 0, 0
while r < 10 do
  local i = 1
  while i <= n do
    a[i] = i + r
    i = i + 1
  end
  i = 1
  while i <= n do
    s = s + a[i]
    i = i + 1
  end
  r = r + 1
end
return string.format("%.0f", s)
)lua"},
    // Ackermann's function of 3 and the size, a call's result the argument of another.
    {"Ackermann", 6, 2,
     R"tlx(function ack(m,n)
if m==0
return n+1
end
if n==0
return ack(m-1,1)
end
return ack(m-1,ack(m,n-1))
end
r=ack(3,@N@)
print trunc(r,0)
)tlx",
     R"lua(local function ack(m, n)
  if m == 0 then
    return n + 1
  end
  if n == 0 then
    return ack(m - 1, 1)
  end
  return ack(m - 1, ack(m, n - 1))
end
return string.format("%.0f", ack(3, @N@))
)lua"},
    // A loop of the size rounds whose body is two lines, the second reading what the first wrote.
    {"two-line loop", 1000000, 1000,
     R"tlx(a=0
b=0
for i=1 to @N@
a=a+i*3
b=b+a/i
end
print trunc(a,0) trunc(b,3)
)tlx",
     R"lua(local a, b = 0, 0
for i = 1, @N@ do
  a = a + i * 3
  b = b + a / i
end
return string.format("%.0f %.3f", a, b)
)lua"},
};
constexpr int kProgramCount = int(sizeof(kPrograms) / sizeof(kPrograms[0]));
constexpr int kRuns = int(MeasuredOr(9)); // runs of each program and of each empty script, in both languages

// The program's text with its size in place of "@N@".
std::string Sized(const cProgram& program, const char* text) {
    const std::string size = std::to_string(MeasuredOr(program.size, program.smokeSize));
    std::string sized = text;
    for (size_t at = sized.find("@N@"); at != std::string::npos; at = sized.find("@N@", at)) {
        sized.replace(at, 3, size);
    }
    return sized;
}

cTempFolder& TolvexFolder() {
    static cTempFolder folder;
    return folder;
}

std::string WriteScript(const std::string& name, const std::string& text) {
    const std::string path = TolvexFolder() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// What a Tolvex run showed (its print lines, and any error), one line per message.
std::string& TolvexShown() {
    static std::string shown;
    return shown;
}

void CaptureTolvexMessage(const cWString& message, const cWString&) {
    TolvexShown() += std::string(cNarrowText(message, true).View()) + "\n";
}

// Processor time, not wall time: the machine is shared, and other processes then add nothing to the measure. What
// the run showed lands in `shown` when it is given.
double RunTolvex(const std::string& path, std::string* shown = nullptr) {
    nBase::nUserInteraction::SetWarningHook(shown ? &CaptureTolvexMessage : &IgnoreWarning);
    TolvexShown().clear();
    const cWString text = MultiByteToWString(("\"" + path + "\"").c_str(), 1);
    const double start = ThreadSeconds();
    RunScript(text.Text());
    const double seconds = ThreadSeconds() - start;
    nBase::nUserInteraction::SetWarningHook(&IgnoreWarning);
    if (shown) {
        *shown = TolvexShown();
    }
    return seconds;
}

// The timer script: the program compiled, run once to warm the interpreter's memory (as the earlier runs warm this
// process for Tolvex), the garbage of that run collected (Tolvex frees a run's memory as it ends), then run again;
// it writes the processor time of that run, a line break and the text the program returned.
constexpr const char* kLuaTimer = "local run = assert(loadfile(arg[1]))\nrun()\ncollectgarbage()\n"
                                  "local start = os.clock()\nlocal result = run()\n"
                                  "io.write(string.format('%.9f', os.clock() - start), '\\n', tostring(result))\n";

struct cLuaRun {
    double seconds = -1.0; // the program alone, as Lua measured it; negative when it could not run
    std::string result;
};

// Runs Lua on a program file through the timer script as a separate process. The system's own interpreter (/usr/bin)
// is preferred to one found first on the search path, which may be a wrapper (a version manager's shell script).
cLuaRun RunLua(const std::string& timer, const std::string& path) {
    cLuaRun run;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const char* interpreter = "lua5.4";
    const std::string system = std::string("/usr/bin/") + interpreter;
    const char* program = access(system.c_str(), X_OK) == 0 ? system.c_str() : interpreter;
    std::vector<char*> argv = {const_cast<char*>(interpreter), const_cast<char*>(timer.c_str()),
                               const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string written;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof(buffer))) != 0;) {
        if (n > 0) {
            written.append(buffer, size_t(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    close(out[0]);
    if (spawned != 0) {
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return run;
    }
    char* end = nullptr;
    const double seconds = std::strtod(written.c_str(), &end);
    const size_t lineEnd = written.find('\n');
    if (end == written.c_str() || seconds < 0.0 || lineEnd == std::string::npos) {
        return run;
    }
    run.seconds = seconds;
    run.result = written.substr(lineEnd + 1);
    return run;
}

// One program in both languages, interleaved in every iteration so that both see the same load. The iteration time
// is the Tolvex run less an empty script's run; the counters hold the best times in milliseconds and their ratio.
// The row fails when Tolvex's printed line differs from the text Lua's program returned.
void BM_TolvexVsLua(benchmark::State& state) {
    const int index = int(state.range(0));
    const cProgram& p = kPrograms[index];
    const std::string number = std::to_string(index);
    const std::string tolvex = WriteScript("program" + number + ".tlx", Sized(p, p.tolvex));
    const std::string tolvexEmpty = WriteScript("empty.tlx", "x=0\n");
    const std::string luaTimer = WriteScript("timer.lua", kLuaTimer);
    const std::string lua = WriteScript("program" + number + ".lua", Sized(p, p.lua));
    const bool haveLua = RunLua(luaTimer, WriteScript("empty.lua", "return ''\n")).seconds >= 0.0;
    double tolvexBest = 1e30;
    double tolvexEmptyBest = 1e30;
    double luaBest = 1e30;
    std::string tolvexResult;
    std::string luaResult;
    for (auto _ : state) {
        const double start = RunTolvex(tolvexEmpty);
        const double seconds = RunTolvex(tolvex, &tolvexResult);
        tolvexEmptyBest = std::min(tolvexEmptyBest, start);
        tolvexBest = std::min(tolvexBest, seconds);
        state.SetIterationTime(std::max(seconds - start, 1e-6));
        if (haveLua) {
            const cLuaRun run = RunLua(luaTimer, lua);
            if (run.seconds >= 0.0) {
                luaBest = std::min(luaBest, run.seconds);
                luaResult = run.result;
            }
        }
    }
    state.SetLabel(p.name);
    if (!tolvexResult.empty() && tolvexResult.back() == '\n') {
        tolvexResult.pop_back();
    }
    if (haveLua && tolvexResult != luaResult) {
        state.SkipWithError(("the results differ: Tolvex \"" + tolvexResult + "\", Lua \"" + luaResult + "\"").c_str());
        return;
    }
    const double net = std::max(tolvexBest - tolvexEmptyBest, 1e-6);
    state.counters["tolvex_ms"] = net * 1e3;
    if (luaBest < 1e30) {
        state.counters["lua_ms"] = luaBest * 1e3;
        // Lua's time over ours, above 1 when Tolvex is faster: the form every pair of the suite reports.
        state.counters["vs_lua"] = luaBest / net;
    }
}

// A script that sends 10^4 command lines through the dispatcher (the path every script command takes: the line's
// words evaluated, the command text looked up in the command table, its answer stored in "result"). The command
// answers the temporary folder and touches nothing else. No other language runs the program's commands, so there is
// no peer: the counter is the time of one command line, less an empty loop of the same length.
void BM_TolvexCommands(benchmark::State& state) {
    const std::string commands = WriteScript("commands.tlx", "for i=1 to 10000\ncv_gettemppath\nend\n");
    const std::string loop = WriteScript("loop.tlx", "for i=1 to 10000\nend\n");
    double best = 1e30;
    double bestLoop = 1e30;
    for (auto _ : state) {
        const double empty = RunTolvex(loop);
        const double seconds = RunTolvex(commands);
        bestLoop = std::min(bestLoop, empty);
        best = std::min(best, seconds);
        state.SetIterationTime(std::max(seconds - empty, 1e-6));
    }
    state.counters["tolvex_ms"] = best * 1e3;
    state.counters["us_per_command"] = std::max(best - bestLoop, 0.0) * 1e6 / 10000.0;
}

BENCHMARK(BM_TolvexCommands)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_TolvexVsLua)
    ->DenseRange(0, kProgramCount - 1)
    ->UseManualTime()
    ->Iterations(kRuns)
    ->Unit(benchmark::kMillisecond);

} // namespace
