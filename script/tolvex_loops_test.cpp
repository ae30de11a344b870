// The interpreter's quick paths (quick lines, number forms, loops in the register form, elements found by their
// index) against the same scripts run with every line walked by its tokens: what a script shows must not depend on
// the path that ran it.
#include "script/tolvex_program.h"
#include "script/tolvex_test_support.h"

namespace {

class TolvexQuickPathTest : public cTolvexTest {
protected:
    void TearDown() override {
        nTolvex::SetScriptQuickForms(true);
        cTolvexTest::TearDown();
    }

    // What the script shows with the quick paths, checked against the run by tokens.
    std::string RunCompared(const std::string& script) {
        nTolvex::SetScriptQuickForms(false);
        const std::string general = RunJoined(script);
        nTolvex::SetScriptQuickForms(true);
        const std::string quick = RunJoined(script);
        EXPECT_EQ(quick, general) << script;
        return quick;
    }
};

struct cCase {
    const char* script;
    const char* shown; // null: only the two paths are compared (a run report)
};

// Locals of a function hold the empty text until assigned: a loop that assigns such a local before any line reads
// it runs in the register form from its first round, and a local that no round assigned keeps its text.
TEST_F(TolvexQuickPathTest, LocalsAssignedInTheLoopBeforeTheirUse) {
    const cCase cases[] = {
        // t and d assigned before every use; t stays a number after the loop.
        {"function f(n)\nlocal i t d\nfor i=1 to n\nt=i*2\nd=t+1\ns=s+d\nend\nreturn t\nend\ns=0\n"
         "print f(100) s\n",
         "200 10200"},
        // Assigned only under a condition that never holds: the text stays.
        {"function f(n)\nlocal i t\nfor i=1 to n\nif i>n\nt=1\nend\nend\nreturn len(t) 'x' t 'x'\nend\n"
         "print f(100)\n",
         "0 x  x"},
        // Assigned under a condition and read after it: read before assigned in the first round.
        {"function f(n)\nlocal i t\nfor i=1 to n\nif i>1\nt=i\nend\nu=t\nend\nreturn u\nend\nprint f(100)\n", "100"},
        // Read by the line that assigns it.
        {"function f(n)\nlocal i t\nfor i=1 to n\nt=t+i\nend\nreturn t\nend\nprint f(100)\n", "5050"},
        // A swap in a loop over an array, the temporary a local; the last round leaves the loop for the
        // statement loop at an absent element.
        {"function f(n)\nlocal i t\nfor i=1 to n\nt=a[i]\na[i]=a[i+1]\na[i+1]=t\nend\nreturn t\nend\n"
         "for i=1 to 50\na[i]=i\nend\nprint f(50) a[1] a[50] a.51\n",
         nullptr},
        // A While loop in a function.
        {"function f(n)\nlocal k q\nk=0\nwhile k<n\nq=k*k\nk=k+1\nend\nreturn q\nend\nprint f(10) f(20)\n", "81 361"},
    };
    for (const cCase& c : cases) {
        const std::string shown = RunCompared(c.script);
        if (c.shown) {
            EXPECT_EQ(shown, c.shown) << c.script;
        }
    }
}

// An element named by a text key (any index but a whole number) is the global of that name wherever it is reached
// from, however often the same key is looked up again, and a name beyond the text limit fails every time.
TEST_F(TolvexQuickPathTest, TextKeysNameTheSameGlobalEveryTime) {
    const cCase cases[] = {
        {"k='x'\nh[k]=1\nh.x=h.x+1\nh[k]=h[k]+1\nprint h['x'] h.x\n", "3 3"},
        {"h['7']=1\nh[7]=h[7]+1\nh['7']=h['7']+1\nprint h.7\n", "3"},
        {"for i=1 to 3\nh['k' i]=0\nend\nfor r=1 to 2\nfor i=1 to 3\nh['k' i]=h['k' i]+r*i\nend\nend\n"
         "print h.k1 h.k3\n",
         "3 9"},
        {"h[2.5]=1\nh[2.5]=h[2.5]+1\nprint h.2.500000\n", "2"},
        {"k='a'\nh[k]=1\nk=1\nh[k]=2\nk='a'\nprint h[k] h[1]\n", "1 2"},
        {"h['k']=1\ng['k']=2\nprint h['k'] g['k']\n", "1 2"}, // each array its own keys
        // A local's text as the key, and a local never assigned (its empty text).
        {"function f(k)\nlocal e\nh[k]=h[k]+1\nh[e]=h[k]\nreturn h[k]\nend\nh.ab=5\nprint f('ab') f('ab') h.ab h.\n",
         "6 7 7 7"},
        // Keys enough to make the keys' table grow several times, all found again.
        {"for i=1 to 100\nh['k' i]=i\nend\ns=0\nfor i=1 to 100\ns=s+h['k' i]\nend\nprint s h.k1 h.k64 h.k100\n",
         "5050 1 64 100"},
        // Keys of every length from one unit to nine, and keys that differ only past their fourth unit.
        {"k=''\nfor i=1 to 9\nk=k 'z'\nh[k]=i\nend\nprint h.z h.zzzz h.zzzzz h.zzzzzzzzz\n", "1 4 5 9"},
        {"h['abcd1']=1\nh['abcd2']=2\nh['abce1']=3\nh['abcd']=4\nprint h.abcd1 h.abcd2 h.abce1 h.abcd\n",
         "1 2 3 4"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(RunCompared(c.script), c.shown) << c.script;
    }
    cScriptLimits limits;
    limits.maxTextLength = 5;
    SetScriptLimits(limits);
    EXPECT_EQ(RunCompared("h['ab']=1\nprint h['ab']\nfor i=1 to 2\nx=h['abcd']\nend\n"),
              "1|Alert! Alert! Fatal ERROR of memory allocation.");
}

TEST_F(TolvexQuickPathTest, LoopsOfNumberLines) {
    const cCase cases[] = {
        {"s=0\nfor i=1 to 1000\ns=s+i\nend\nprint s i\n", "500500 1001"},
        {"p=1\nfor i=10 to 1 step -1\np=p*i\nend\nprint p i\n", "3628800 0"},
        {"d=100\nfor i=1 to 5\nd=d-i\nend\nprint d\n", "85"},
        {"s=0\nfor i=0 to 1 step 0.1\ns=s+i\nend\nprint s i\n", nullptr},
        {"s=0\nfor i=1 to 5\ns=s+2.5\nend\nprint s\n", "12.500000"},
        // Several lines, an empty one among them, and a variable that only the last line assigns.
        {"x=0\ny=1\nfor i=1 to 20\nx=x+i\ny=y*2\n\nz=x-y\nend\nprint x y z i\n", "210 1048576 -1048366 21"},
        {"c=0\nfor i=1 to 20\nc=i/4\nd=c>=2\ne=c==5\nend\nprint c d e\n", "5 1 1"},
        // The loop variable and the stop changed by the body.
        {"for i=1 to 10\ni=i+1\nend\nprint i\n", "11"},
        {"n=10\nc=0\nfor i=1 to n\nn=n-1\nc=c+1\nend\nprint c n i\n", "5 5 6"},
        // A computed stop: unchanged by the body, changed through a variable, changed through an element.
        {"n=10\nc=0\nfor i=1 to n-1\nc=c+i\nend\nprint c i\n", "45 10"},
        {"n=10\nc=0\nfor i=1 to n-1\nn=n-1\nc=c+1\nend\nprint c n i\n", "5 5 6"},
        {"m[1]=10\nc=0\nfor i=1 to m[1]-1\nm[1]=m[1]-1\nc=c+1\nend\nprint c m[1] i\n", "5 5 6"},
        // A variable that holds a text until the first round has run.
        {"u='a'\nfor i=1 to 3\nu=i*2\nend\nprint u\n", "6"},
        {"n=3\nfor i=1 to n\ns=i\nn='2'\nend\nprint s\n", "2"},
        // A variable that holds a text in every round (the empty text counts as 0): the statement loop runs them all.
        {"t=''\ns=5\nfor i=1 to 300\ns=s+t\nu=i\nend\nprint s len(t) u\n", "5 0 300"},
        // Nested loops (the inner one starts again in every round of the outer one) and other blocks.
        {"t=0\nfor i=1 to 10\nfor j=1 to i\nt=t+j\nend\nend\nprint t i j\n", "220 11 11"},
        // A nested loop of the same variable, and a loop left mid-round for a line with a text: the variable as
        // the lines left it.
        {"s=0\nfor i=1 to 3\nfor i=1 to 2\ns=s+i\nend\nend\nprint s i\n", "3 4"},
        {"for i=1 to 9\na[i]=i\nend\na[5]='50'\ns=0\nfor i=1 to 9\nt=a[i]+0\ns=s+t*i\nend\nprint s i\n", "510 10"},
        {"i=0\nwhile i<5\ni=i+1\nend\nprint i\n", "5"},
        {"s=0\nfor i=1 to 9\nif i>5\ns=s+i\nend\nend\nprint s\n", "30"},
        {"function f(n)\nlocal s i\ns=0\nfor i=1 to n\ns=s+i\nend\nreturn s\nend\nprint f(100)\n", "5050"},
        // Longer expressions: comparisons and "and", "or" of computed values, an else-if, elements by a computed
        // index, signs and abs between operators; an element that is absent or a zero divisor in a later round.
        {"s=0\nc=0\nfor i=1 to 30\nfor j=1 to 10\nx=i*j-j*3+i/4\nif x>j*10&&i<j*20\ns=s+x/j\nelse\n"
         "if x<0||j==7\nc=c+1\nelse\ns=s-j\nend\nend\nend\nend\nprint s c\n",
         nullptr},
        {"for i=1 to 10\na[i]=i*i\nend\ns=0\nfor i=1 to 9\ns=s+a[i+1]*2-a[i]+-(i*3)+abs(i-5)*(i!=4)\nend\nprint s\n",
         nullptr},
        {"for i=1 to 5\nb[i]=i\nend\ns=0\nfor i=1 to 5\ns=s+b[i+1]*2+i\nend\nprint s\n", nullptr},
        {"s=0\nfor i=1 to 5\ns=s+2*(i+1)/(i-3)\nend\nprint s\n", nullptr},
        // A failing operator stops the run at its line, in whatever round.
        {"k=0\nfor i=1 to 5\nk=i-3\nx=1/k\nend\nprint x\n", nullptr},
        {"s=0\nfor i=1 to 3\ns=s/0\nend\n", nullptr},
    };
    for (const cCase& c : cases) {
        const std::string shown = RunCompared(c.script);
        if (c.shown) {
            EXPECT_EQ(shown, c.shown) << c.script;
        }
    }
    EXPECT_EQ(RunCompared("k=0\nfor i=1 to 5\nk=i-3\nx=1/k\nend\nprint x\n"), Report(4, "Execution ERROR.", "x=1/k"));
}

// Calls of a function that returns one operation on its parameters run inside the loop; the Return's text form
// (whole numbers as integers, others with six decimals) must come out as the call by the statement loop gives it.
TEST_F(TolvexQuickPathTest, CallsInLoops) {
    const std::string functions = "function f(a)\nreturn a+1\nend\nfunction h(a)\nreturn a/3\nend\n"
                                  "function g(a)\nreturn a*m\nend\nfunction k(a)\nreturn a+q\nend\n"
                                  "function w(a)\nreturn f(a)*2\nend\nfunction t(a)\nreturn 'x' a\nend\n"
                                  "function fact(n)\nif n<=1\nreturn 1\nend\nreturn n*fact(n-1)\nend\n";
    const cCase cases[] = {
        {"x=0\nfor i=1 to 1000\nx=f(x)\nend\nprint x\n", "1000"},
        {"x=1000\nfor i=1 to 5\nx=h(x)\nend\nprint x\n", nullptr},
        {"x=1\nfor i=1 to 4\nx=h(x)\nend\nprint x\n", "0.012346"},
        {"m=-1\nx=0\nfor i=1 to 3\nx=g(x)\nend\nprint x len(x)\n", "0 1"}, // -0 returns as 0
        {"m=0.5\nx=7\nfor i=1 to 3\nx=g(x)\nend\nprint x\n", "0.875000"},
        {"x=2147483640\nfor i=1 to 10\nx=f(x)\nend\nprint x\n", nullptr}, // past the integer texts
        {"x=-2147483640\nfor i=1 to 10\nx=f(x)\nend\nprint x\n", "-2147483630"},
        // The function reads a global that the loop changes.
        {"q=3\nx=0\nfor i=1 to 10\nx=k(x)\nq=q+1\nend\nprint x q\n", "75 13"},
        {"x=0\nfor i=1 to 5\nx=w(x)\nend\nprint x\n", "62"},
        {"x=0\nfor i=1 to 2\nx=t(x)\nend\nprint x\n", "x x 0"},
        {"x=0\nfor i=1 to 3\nx=fact(i)\nend\nprint x fact(10)\n", "6 3628800"},
    };
    for (const cCase& c : cases) {
        const std::string shown = RunCompared(c.script + functions);
        if (c.shown) {
            EXPECT_EQ(shown, c.shown) << c.script;
        }
    }
    // Too deep for one more call: the call line fails.
    cScriptLimits limits;
    limits.maxCallDepth = 0;
    SetScriptLimits(limits);
    EXPECT_EQ(RunCompared("x=0\nfor i=1 to 3\nx=f(x)\nend\n" + functions), Report(3, "Execution ERROR.", "x=f(x)"));
}

// a[1], a.1 and a["1"] name one element; other indexes (texts, fractions, negative or huge numbers) name globals of
// their own texts.
TEST_F(TolvexQuickPathTest, ArrayElements) {
    const cCase cases[] = {
        {"for i=1 to 1000\na[i]=i*2\nend\ns=0\nfor i=1 to 1000\ns=s+a[i]\nend\nprint s a.1000 a[1001]\n",
         "1001000 2000 a.1001"},
        {"a[1]=5\na.2=7\nk='3'\na[k]=9\nprint a.1 a[2] a[3] a.3 a[4]\n", "5 7 9 9 a.4"},
        {"for i=1 to 3\nb[i]=i\nend\nprint b.1 b.2 b.3 b.4\n", "1 2 3 b.4"},
        {"for i=0 to 4\nv[i]=i\nend\nprint v.0 v[0.0000001] v.4\n", "0 0 4"},
        {"for i=1 to 3\nc[i]=10-i\nd[i]=c[i]+1\nend\nprint c.3 d.1 d[3]\n", "7 10 8"},
        // An element named in the loop beside a[i].
        {"a.2=0\nfor i=1 to 3\na[i]=i*10\ns=a.2\nend\nprint s a.2\n", "20 20"},
        // Text indexes.
        {"a['x']=1\na.y=2\nk='x'\nprint a[k] a['y'] a.x\n", "1 2 1"},
        {"k='05'\na[k]=1\nprint a[5] a.05\n", "1 a.05"}, // k holds the number 5
        {"a['05']=1\nprint a[5] a.05\n", "a.5 1"},
        {"a[' 5']=1\nprint a[5]\n", "a.5"},
        // Fractions, several indexes, negative and huge numbers.
        {"a[1.5]=8\nprint a.1.500000 a[1,500000]\n", "8 8"},
        {"for i=1 to 3\nm[i,2]=i\nend\nprint m.1.2 m.3.2 m[2,2]\n", "1 3 2"},
        {"for i=0 to 2 step 0.5\nw[i]=i\nend\nprint w.0 w.1 w.2 w.0.500000 w[1.5]\n", "0 1 2 0.500000 1.500000"},
        {"a[-1]=3\nx=-1\nprint a[0-1] a[x] a['-1']\n", "3 3 3"},
        {"a[-0.0000001]=4\nprint a[0] a.0\n", "4 4"},
        {"a[2147483647]=5\na[3000000000]=6\nprint a['2147483647.000000'] a['3000000000.000000']\n", "5 6"},
        {"a[2147483646]=2\nprint a.2147483646 a[2147483646]\n", "2 2"},
        {"a[2147483647]=5\nprint a[2147483647]\n", "5"},
        {"a[3000000000]=6\nprint a[3000000000] a[3000000001]\n", "6 a.3000000001.000000"},
        // Indexes a rounding to the nearest whole number would take for another: just below and above a whole
        // number, half way, the last whole index and the first beyond it, a zero of either sign, beyond 2^52.
        {"for i=1 to 3\nz[i-0.0000004]=i\nz[i+0.4999999]=-i\nz[i+0.5]=i*10\nend\nprint z.1 z[0.9999996] z.3.500000 "
         "z[2.4999999] z[3.0000004]\n",
         "z.1 1 30 20 z.3"},
        {"for i=2147483645 to 2147483648\nz[i]=i\nz[i-0.5]=-i\nend\nprint z.2147483646 z[2147483647] z[2147483646.5] "
         "z[2147483645.5]\n",
         "2147483646 2147483647.000000 -2147483647.000000 -2147483646"},
        {"for i=-1 to 1\nz[i*0]=i\nz[i*4503599627370496+1]=i\nend\nprint z.0 z[0] z[-4503599627370495] "
         "z[4503599627370497] z[1]\n",
         "1 1 -1 1 0"},
        {"for i=1 to 2\nz[i*1e300]=i\nz[-i*1e20]=-i\nend\nprint z[1e300] z[-2e20] z.0 z[2]\n", "1 -2 z.0 z.2"},
        {"function f(n)\nlocal i\nfor i=0 to n\nq[i-0.5]=i\nq[i*0]=i\nend\nreturn q[n-0.5]\nend\nprint f(3) q.0 "
         "q[1.5]\n",
         "3 3 2"},
        // Far indexes first, then the dense part grows over them.
        {"a[5000]=1\nfor i=1 to 6000\na[i]=i\nend\nprint a[5000] a.5000 a[6000]\n", "5000 5000 6000"},
        {"a[100000]=7\nfor i=1 to 10\na[i]=i\nend\nprint a[100000] a.100000 a.10\n", "7 7 10"},
        // Elements either side of the steps at which the dense part is laid out, one named before the loop.
        {"a.64=1\nfor i=0 to 200\na[i]=i+a.64\nend\nprint a.63 a.64 a[65] a.0 a[128] a[201]\n",
         "64 65 130 1 193 a.201"},
        // Elements holding texts in a loop of number lines.
        {"for i=1 to 3\na[i]=i\nend\na[2]='12'\ns=0\nfor i=1 to 3\ns=s+a[i]\nend\nprint s\n", "16"},
        {"for i=1 to 3\na[i]=i\nend\na[2]='x'\ns=0\nfor i=1 to 3\ns=s+a[i]\nend\n", nullptr},
        {"s=0\nfor i=1 to 3\ns=s+a[i]\nend\n", nullptr}, // an element read before it is made
        {"function f(n)\nlocal i\nfor i=1 to n\nq[i]=i*i\nend\nreturn q[n]\nend\nprint f(4) q.2\n", "16 4"},
        // The same loop run again after its elements changed: an element of a page read before that now holds a
        // text, a page that had a gap when first read and is whole now.
        {"function f(n)\nlocal i s\ns=0\nfor i=0 to n\ns=s+a[i]*1\nend\nreturn s\nend\nfor i=0 to 15\na[i]=i\nend\n"
         "x=f(15)\na[9]='100'\nprint x f(15)\n",
         "120 211"},
        {"function f(n)\nlocal i s\ns=0\nfor i=0 to n\ns=s+a[i]*1\nend\nreturn s\nend\nfor i=0 to 15\nif i!=5\n"
         "a[i]=i\nend\nend\nx=f(4)\na[5]=50\nprint x f(15)\n",
         "10 165"},
        // One place reading down across pages, and one place writing where the one before read.
        {"for i=0 to 40\na[i]=i\nend\ns=0\nfor i=40 to 0 step -3\ns=s+a[i]*2\nend\nprint s\n", "574"},
        {"for i=0 to 23\na[i]=i\nend\nfor i=0 to 22\nt=a[i]\na[i]=a[i+1]\na[i+1]=t\nend\nprint a.0 a.22 a.23\n",
         "1 23 0"},
        // Elements side by side: filled downwards, in two runs that meet, evens then odds, past the memory taken
        // first, one holding a text, and more arrays than get a range of their own.
        {"for i=9 to 0 step -1\na[i]=i\nend\nfor i=20 to 10 step -1\na[i]=i\nend\ns=0\nfor i=0 to 20\ns=s+a[i]\nend\n"
         "print s a.20 a[21]\n",
         "210 20 a.21"},
        {"for i=0 to 30 step 2\nb[i]=i\nend\nfor i=1 to 29 step 2\nb[i]=-i\nend\ns=0\nfor i=0 to 30\ns=s+b[i]\nend\n"
         "print s b.29 b[31]\n",
         "15 -29 b.31"},
        {"for i=1 to 10000\nd[i]=i\nend\nprint d[4095] d[4096] d.4097 d[10000] d[10001] d.0\n",
         "4095 4096 4097 10000 d.10001 d.0"},
        {"for i=1 to 5\nc[i]=i\nend\nc[3]='x'\ns=0\nfor i=4 to 5\ns=s+c[i]\nend\nprint c[3] c.3 s\n", "x x 9"},
        {"for k=1 to 70\nfor i=1 to 3\nm[k,i]=k*i\nend\nend\nprint m.1.3 m.70.3 m[65,2] m.70.4\n", "3 210 130 m.70.4"},
        // Lines that copy between registers and elements by paths of their own: an element not yet made, an
        // index that is no whole number, a text taken over by a register.
        {"c=0\nfor i=1 to 6\nb[i]=i\nend\nfor j=1 to 5\nt=b[j]\nb[j]=c\nc=t\nu=t*2\nv=u-t\nend\n"
         "print c b.1 b.5 b.6 u v\n",
         "5 0 4 6 10 5"},
        {"for i=1 to 3\na[i]=i\nend\nfor i=1 to 5\nt=a[i]\nc[i]=t\nend\nprint t c.3 c.5\n", "a.5 3 a.5"},
        {"for i=1 to 3\nf[i]=i*10\nend\nfor i=1 to 3 step 0.5\ne[i]=f[i]\nend\nprint e.1 e[1.5] e.3\n",
         "10 f.1.500000 30"},
        {"a[2]='q'\nfor i=1 to 3\nt=a[i]\nb[i]=t\nend\nprint b.1 b.2 t\n", "a.1 q a.3"},
        // The same paths with the elements the loop's variable names while it also steps on as a whole number:
        // past the last whole index, down past zero, from a fraction, by a step a line changes or the variable
        // itself is, by the largest whole step and one beyond it, and an If reading an element beside the copies.
        {"for i=2147483644 to 2147483648\nt=i\nz[i]=t\nu=z[i]\nend\nprint z.2147483646 z[2147483647] u\n",
         "2147483646 2147483647.000000 2147483648.000000"},
        {"for i=2 to -2 step -1\nt=i*1\nw[i]=t\nv=w[i]\nend\nprint w.0 w[-1] w[-2] v w.2\n", "0 -1 -2 -2 2"},
        {"for i=0.5 to 3\nw[i]=i\nt=w[i]\nend\nprint w.0.500000 w[2.5] t\n", "0.500000 2.500000 2.500000"},
        {"s=1\nfor i=1 to 9 step s\nt=i\nw[i]=t\ns=2\nend\nprint w.1 w.2 w.3 w.4 w.9\n", "1 w.2 3 w.4 9"},
        {"s=1\nfor i=1 to 9 step s\nt=i\nw[i]=t\nx=f(t)\nend\nprint w.1 w.2 w.3 w.9 x s\nfunction f(a)\ns=2\nreturn "
         "a\nend\n",
         "1 w.2 3 9 9 2"},
        {"for i=1 to 40 step i\nw[i]=i\nt=w[i]\nend\nprint w.1 w.2 w.3 w.32 t\n", "1 2 w.3 32 32"},
        {"for i=0 to 4294967296 step 2147483647\nw[i]=i\nt=w[i]\nend\nprint w.0 w[2147483647] w[4294967294] t\n",
         "0 2147483647.000000 4294967294.000000 4294967294.000000"},
        {"for i=0 to 4294967296 step 2147483648\nw[i]=i\nt=w[i]\nend\nprint w.0 w[2147483648] w[4294967296] t\n",
         "0 2147483648.000000 4294967296.000000 4294967296.000000"},
        {"for i=1 to 9\nw[i]=10-i\nend\nk=0\nfor i=1 to 9\nif w[i]<=4\nk=k+1\nt=w[i]\nw[k+10]=t\nend\nend\n"
         "print k w.11 w.14\n",
         "4 4 1"},
    };
    for (const cCase& c : cases) {
        const std::string shown = RunCompared(c.script);
        if (c.shown) {
            EXPECT_EQ(shown, c.shown) << c.script;
        }
    }
    EXPECT_EQ(RunCompared("s=0\nfor i=1 to 3\ns=s+a[i]\nend\n"), Report(3, "Execution ERROR.", "s=s+a[i]"));
    // An element's name longer than the text limit is an exhausted allocation, as its name is built.
    cScriptLimits limits;
    limits.maxTextLength = 3;
    SetScriptLimits(limits);
    const std::string alert = "Alert! Alert! Fatal ERROR of memory allocation.";
    EXPECT_EQ(RunCompared("for i=1 to 9\nb[i]=i\nend\nprint b[9]\nfor i=1 to 12\nb[i]=i\nend\nprint 1\n"),
              "9|" + alert);
    EXPECT_EQ(RunCompared("for i=1 to 9\nb[i]=i\nend\ns=0\nfor i=5 to 10\ns=s+b[i]\nend\nprint s\n"), alert);
}

// Loops whose lines hold longer number expressions (elements among their operands, elements indexed by an
// expression), and If and Else blocks, run in the register form too; whatever line it cannot finish goes to the
// statement loop with every variable as it stands.
TEST_F(TolvexQuickPathTest, LongerExpressionsAndBranchesInLoops) {
    // More values at once than the form holds.
    std::string deep = "for i=1 to 3\nx=";
    for (int k = 0; k < 20; ++k) {
        deep += "(1+";
    }
    deep += "i" + std::string(20, ')') + "\nend\nprint x\n";
    const cCase cases[] = {
        {"s=0\nfor i=1 to 1000\ns=s+i*2\nend\nprint s i\n", "1001000 1001"},
        {"s=0\nfor i=1 to 100\ns=s-(i*i)/4+abs(-i)\nend\nprint s\n", "-79537.500000"},
        {"c=0\nfor i=1 to 10\nc=c+(i>5)*(i<9)\nend\ns=0\nfor i=1 to 4\ns=-s+(+i)\nend\nprint c s\n", "3 2"},
        {deep.c_str(), "23"},
        // Elements as operands, and indexed by an expression.
        {"for i=1 to 100\na[i]=i\nend\ns=0\nfor i=1 to 100\ns=s+a[i]*a[i]\nend\nprint s\n", "338350"},
        {"for i=1 to 10\na[i]=i\nend\nfor i=2 to 10\na[i]=a[i-1]+a[i]\nend\nprint a.10 a[5]\n", "55 15"},
        {"for i=1 to 5\na[i]=i\nend\na[3]='7'\ns=0\nfor i=1 to 5\ns=s+a[i]*2\nend\nprint s\n", "38"},
        // Elements as operands of +, - and * in longer expressions: indexed by the loop variable (stepping by a whole
        // number, by a half, assigned by a line), by another variable, by an outer loop's variable; in a computed stop.
        {"for i=1 to 6\na[i]=i*i\nb[i]=7-i\nend\ns=0\nk=2\nfor i=1 to 6\ns=s+2*a[i]-b[k]*b[i]+(1-a[i])\nend\n"
         "print s\n",
         "-8"},
        {"for i=1 to 3 step 0.5\nh[i]=i\nend\ns=0\nfor i=1 to 3 step 0.5\ns=s+1*h[i]\nend\nprint s\n", "10"},
        {"for i=1 to 10\na[i]=i\nend\ns=0\nfor i=1 to 10\ns=s+0-a[i]\nif i==4\ni=i+2\nend\nend\nprint s i\n",
         "-44 11"},
        {"for i=1 to 4\nx[i]=i*i\nend\ne=0\nfor i=1 to 4\nfor j=i+1 to 4\ne=e+x[i]*x[j]-x[j]\nend\nend\nprint e\n",
         "203"},
        {"for i=1 to 5\na[i]=i\nend\na[2]=6\nk=2\nc=0\nfor i=1 to 1*a[k]\nc=c+1\na[k]=a[k]-1\nend\nprint c i a[2]\n",
         "3 4 3"},
        // An element absent or holding a text, and a division by zero, in a later round.
        {"for i=1 to 5\na[i]=i\nend\ns=0\nfor i=1 to 7\ns=s+a[i]*2\nend\nprint s\n", nullptr},
        {"for i=1 to 5\na[i]=i\nend\na[3]='x'\ns=0\nfor i=1 to 5\ns=s+a[i]*2\nend\nprint s\n", nullptr},
        {"for i=1 to 5\na[i]=i\nend\ns=0\nfor i=1 to 7\ns=s+1-a[i]\nend\nprint s\n", nullptr},
        {"for i=1 to 5\na[i]=i\nend\na[4]='x'\ns=0\nfor i=1 to 5\ns=s+2*a[i]\nend\nprint s\n", nullptr},
        {"for i=1 to 5\na[i]=i\nend\na[4]='3'\ns=0\nfor i=1 to 5\ns=s+2*a[i]\nend\nprint s\n", "28"},
        {"for i=-2 to 2\nx=10/i+1\nend\nprint x\n", nullptr},
        // If and Else blocks, nested, with empty lines, and one that changes the loop variable.
        {"s=0\nfor i=1 to 100\nif i>50\ns=s+1\nend\nend\nprint s\n", "50"},
        {"a=0\nb=0\nfor i=1 to 10\nif i<=3\na=a+i\nelse\n\nb=b+i\nend\nend\nprint a b\n", "6 49"},
        {"c=0\nfor i=1 to 20\nif i>5\nif i<10\nc=c+1\nelse\nc=c+100\nend\n\nend\nend\nprint c\n", "1104"},
        {"for i=1 to 10\nif i==5\ni=i+3\nend\nend\nprint i\n", "11"},
        {"for i=1 to 6\na[i]=i\nend\nn=0\nfor i=1 to 8\nif a[i]>3\nn=n+1\nend\nend\nprint n\n", nullptr},
        {"u=0\nfor i=1 to 5\nif i==5\nu='k'\nelse\nu=u+i\nend\nend\nprint u\n", "k"},
        // Conditions of an element or a variable alone or compared with a variable; an element holding a text.
        {"for i=1 to 8\na[i]=9-i\nend\nc=0\nfor i=1 to 8\nif a[i]\nc=c+1\nend\nif i<=4\nc=c+10\nend\n"
         "if a[i]>=i\nc=c+100\nend\nif a[i]<i\nc=c+1000\nend\nif a[i]>i\nc=c+1\nend\nend\nprint c\n",
         "4452"},
        {"for i=1 to 8\na[i]=9-i\nend\na[6]='q'\nc=0\nfor i=1 to 8\nif a[i]>=i\nc=c+1\nend\nend\nprint c\n", nullptr},
        {"c=0\nfor i=1 to 6\nfor j=1 to 6\nif j<=i\nc=c+1\nend\nif i>=j\nc=c+10\nend\nend\nend\nprint c\n", "231"},
        {"t=0\nfor i=1 to 6\nif t<i\nt=t+2\nend\nif i==3\nt='z'\nend\nend\nprint t\n", nullptr},
        {"i=0\nwhile i>=1\ni=i+1\nend\nk=9\nwhile k>i\nk=k-2\nend\nprint i k\n", "0 -1"},
        {"t='x'\nc=0\nfor i=1 to 9\nif i>1\nc=c+t\nend\nend\nprint c\n", nullptr},
        // An End or an empty line right after an assignment, the line before it leaving the form in some round.
        {"for i=1 to 60\nb[i]=61-i\nend\nk=0\nfor j=1 to 60\nif b[j]<=30\nk=k+1\nt=b[k]\nb[k]=b[j]\nb[j]=t\nend\n"
         "end\nprint k b.1 b.30 b.31 b.60\n",
         "30 30 1 60 31"},
        {"s=0\nx=0\nfor i=1 to 100\nif i>50\ns=s+1\n\nend\nx=x+s\n\nend\nprint s x\n", "50 1275"},
        {"for i=1 to 9\na[i]=i\nend\na[5]='v'\nc=0\nfor i=1 to 9\nif i>2\nc=c+a[i]\nend\nend\nprint c\n", nullptr},
        {"x=0\nfor i=1 to 50\nif i>25\nx=f(x)\nend\nend\nprint x\nfunction f(a)\nreturn a+1\nend\n", "25"},
        // Number functions in the body and in a condition: sqr of a negative, log of 0, degrees for the angles.
        {"s=0\nfor i=1 to 50\nd=i*i+1\ns=s+i/(d*sqr(d))\nend\nprint s\n", nullptr},
        {"s=0\nfor i=-3 to 3\ns=s+sqr(i)+log(i+3)+exp(-i)\nend\nprint s\n", nullptr},
        {"s=0\nfor i=0 to 360 step 15\ns=s+sin(i)*cos(i)-tan(i/4)+asin(i/400)+acos(i/720)-atan(i)+log10(i+1)\nend\n"
         "print trunc(s,6)\n",
         nullptr},
        {"c=0\nfor i=1 to 100\nif sqr(i)==trunc(sqr(i),0)\nc=c+1\nend\nend\nprint c\n", "10"},
        {"for i=1 to 9\na[i]=i*i\nend\ns=0\nfor i=1 to 9\ns=s+sqr(a[i])\nend\nprint s\n", "45"},
        // A stop computed at every End: changed by the body, an element, one that fails or leaves the form.
        {"s=0\nhi=10\nfor i=1 to hi-1\ns=s+i\nend\nprint s i\n", "45 10"},
        {"c=0\nn=20\nfor i=1 to n/2\nn=n-1\nc=c+1\nend\nprint c n i\n", "7 13 8"},
        {"for i=1 to 5\na[i]=i*3\nend\nc=0\nfor i=1 to a[2]+1 step 2\nc=c+i\nend\nprint c i\n", "16 9"},
        {"for i=1 to 5\na[i]=i\nend\nc=0\nfor i=1 to a[i]+1\nc=c+1\nend\nprint c i\n", nullptr},
        {"k=3\nc=0\nfor i=1 to 9/k\nk=k-1\nc=c+1\nend\nprint c\n", nullptr},
        {"c=0\nfor i=1 to -2*-3\nif i>3\nc=c+i\nend\nend\nprint c i\n", "15 7"},
        {"m=4\nc=0\nfor i=1 to m-1\nc=c+1\nm='x'\nend\nprint c\n", nullptr},
        {"function q(lo,hi)\nlocal j s\ns=0\nfor j=lo to hi-1\ns=s+j\nend\nreturn s\nend\nprint q(1,101) q(5,5)\n",
         "5050 0"},
        // Loops nested in the form: entered or passed by, their stop and step variables, one inside an If, the
        // inner variable shared with the outer one, an inner line that leaves the form in some round.
        {"n=30\nfor i=2 to n\nf[i]=1\nend\nc=0\nfor i=2 to n\nif f[i]\nc=c+1\nfor j=i*i to n step i\nf[j]=0\nend\n"
         "end\nend\nprint c i j\n",
         "10 31 841"},
        {"s=0\nfor i=1 to 6\nfor j=i+1 to 5\ns=s+i*j\nend\nt=j\nend\nprint s t i j\n", "85 7 7 7"},
        {"s=0\nfor i=1 to 4\nfor j=10 to i step -3\ns=s+j\n\nend\nend\nprint s j\n", "85 1"},
        {"s=0\nfor i=1 to 3\nfor i=i to 4\ns=s+i\nend\nend\nprint s i\n", "10 6"},
        {"for i=1 to 4\na[i]=i\nend\ns=0\nfor i=1 to 6\nfor j=1 to i\ns=s+a[j]\nend\nend\nprint s\n", nullptr},
        {"s=0\nfor i=1 to 3\nfor j=1 to 3\nfor k=j to 3\ns=s+i*j*k\nend\nend\nend\nprint s\n", "150"},
        {"s=0\nfor i=-2 to 2\nfor j=1 to 2\ns=s+j/i\nend\nend\nprint s\n", nullptr},
        // While loops: plain, with an If, never entered, nested in a For, ending on an absent element.
        {"i=0\ns=0\nwhile i<100\ni=i+1\ns=s+i\nend\nprint i s\n", "100 5050"},
        {"i=0\nc=0\nwhile i<20\ni=i+1\nif i>15\nc=c+i\nend\nend\nprint c\n", "90"},
        {"i=5\nwhile i<3\ni=i+1\nend\nprint i\n", "5"},
        {"s=0\nfor j=1 to 3\ni=0\nwhile i<j\ni=i+1\ns=s+i\nend\nend\nprint s i j\n", "10 3 4"},
        {"for i=1 to 5\na[i]=i\nend\nk=1\ns=0\nwhile a[k]<10\ns=s+a[k]\nk=k+1\nend\nprint s\n", nullptr},
    };
    for (const cCase& c : cases) {
        const std::string shown = RunCompared(c.script);
        if (c.shown) {
            EXPECT_EQ(shown, c.shown) << c.script;
        }
    }
    EXPECT_EQ(RunCompared("for i=1 to 5\na[i]=i\nend\ns=0\nfor i=1 to 7\ns=s+a[i]*2\nend\nprint s\n"),
              Report(6, "Execution ERROR.", "s=s+a[i]*2"));
    EXPECT_EQ(RunCompared("for i=-2 to 2\nx=10/i+1\nend\nprint x\n"), Report(2, "Execution ERROR.", "x=10/i+1"));
    EXPECT_EQ(RunCompared("s=0\nfor i=-2 to 2\ns=s+1/(i*2)\nend\n"), Report(3, "Execution ERROR.", "s=s+1/(i*2)"));
    EXPECT_EQ(RunCompared("k=3\nc=0\nfor i=1 to 9/k\nk=k-1\nc=c+1\nend\n"), Report(6, "Execution ERROR.", "end"));
    EXPECT_EQ(RunCompared("for i=1 to 5\na[i]=i\nend\nk=1\nwhile a[k]<10\nk=k+1\nend\n"),
              Report(5, "Execution ERROR.", "while a[k]<10"));
    EXPECT_EQ(RunCompared("for i=1 to 6\na[i]=i\nend\nn=0\nfor i=1 to 8\nif a[i]>3\nn=n+1\nend\nend\n"),
              Report(6, "Execution ERROR.", "if a[i]>3"));
}

// Elements as the right operand of each operator of a longer expression in the register form: indexed by the loop's
// variable or by another variable (the assigned one among them), in a loop of that one line and of several, and the
// element absent, holding a text, a zero divisor or indexed by a fraction in some round.
TEST_F(TolvexQuickPathTest, ElementsAsRightOperands) {
    const std::string arrays = "for i=0 to 9\na[i]=i\nb[i]=7-i\nend\n";
    const cCase cases[] = {
        {"s=0\nd=0\nm=1\nq=0\nc=0\nfor i=1 to 6\ns=s+1+a[i]\nd=d-(1-b[i])\nm=m*(1*a[i])\nq=q+60/a[i]\n"
         "c=c+(i<b[i])+(i==b[i])+(3>=a[i])+(0||a[i])\nend\nprint s d m q c\n",
         "27 15 720 147 12"},
        {"s=0\nfor k=1 to 6\ni=7-k\ns=s+k*b[i]-k/a[i]\nend\nprint trunc(s,6)\n", "79.850000"},
        {"s=0\nfor i=1 to 9\ns=s+i*a[i]\nend\nprint s\n", "285"},
        {"s=0\nfor i=1 to 3\ns=s+1*a[s]\nend\nprint s\n", "0"},
        {"s=1\nfor i=1 to 3\ns=s+1*a[s]\nend\nprint s\n", "8"},
        {"s=0\nfor i=1 to 12\ns=s+2*a[i]\nend\nprint s\n", nullptr},
        {"a[4]='x'\ns=0\nfor i=1 to 6\ns=s-1*a[i]\nend\nprint s\n", nullptr},
        {"a[4]='4'\ns=0\nfor i=1 to 6\ns=s+60/a[i]+(i<a[i])\nend\nprint s\n", "147"},
        {"a[3]='x'\nc=0\nfor i=1 to 6\nc=c+(c==a[i])\nend\nprint c\n", nullptr},
        {"k=0.5\ns=0\nfor i=1 to 3\ns=s+1*a[k]\nk=k+0.5\nend\nprint s\n", nullptr},
    };
    for (const cCase& c : cases) {
        const std::string shown = RunCompared(arrays + c.script);
        if (c.shown) {
            EXPECT_EQ(shown, c.shown) << c.script;
        }
    }
    EXPECT_EQ(RunCompared(arrays + "q=0\nfor i=9 to 0 step -1\nq=q+6/a[i]\nend\n"),
              Report(7, "Execution ERROR.", "q=q+6/a[i]"));
}

// The text functions read their arguments where they stand (a variable's text, a number printed once) and leave
// their results in the evaluation stack's own room, which keeps what earlier rounds put there: nothing of an
// argument or of an earlier result may show through, whichever variable the result is stored back into.
TEST_F(TolvexQuickPathTest, TextFunctionsOnVariablesAndInLoops) {
    const std::string functions = "function f(a)\nlocal b\nb=cut(a,2,3)\nreturn concat(b,b)\nend\n";
    const cCase cases[] = {
        // A variable's text and a number's printed form as arguments; the variables keep their values.
        {"t='abcdef'\nn=12345\nx=1.5\nprint cut(t,2,4) char(n,5) len(n) len(x) cut(x,1,3) concat(n,x) t n\n",
         "bcd 5 5 8 1.5 123451.500000 abcdef 12345"},
        // A result stored back into the variable it was cut from, or joined from twice.
        {"t='abcdef'\nt=cut(t,2,4)\nu=t\nt=char(t,1)\ns='ab'\ns=concat(s,s)\ns=concat(s,s)\nprint t u s\n",
         "b bcd abababab"},
        // A long text replaced by a shorter one and again by a longer one: the room kept from before shows nothing.
        {"t='abcdefghijklmnop'\nu=cut(t,1,16)\nu=char(t,2)\nv=concat(u,'xy')\nu=concat(t,t)\nprint u v len(u)\n",
         "abcdefghijklmnopabcdefghijklmnop bxy 32"},
        // Results that read as numbers become numbers.
        {"t='a12b'\nu=cut(t,2,3)\nv=concat(u,char(t,3))\nprint u+1 v+1\n", "13 123"},
        {"print cmp('ABC','abc') cmp('ab','abc') cmp(5,'5') cmp(char('aB',2),'b') cmp(1.5,'1.500000')\n", "1 0 1 1 1"},
        {"x=2.675\nprint trunc(x,1) trunc('2.5',0) len(trunc(1,3)) trunc(cut('x7.26',2,5),1)\n", "2.7 2 5 7.3"},
        // The benchmark's loop, and one whose texts change length every round.
        {"n=0\nt='abcdefghij'\nfor i=1 to 50\nu=cut(t,2,5)\nn=n+len(u)+cmp(char(t,3),'C')\nend\nprint n u\n",
         "250 bcde"},
        {"t='abcdefghij'\ns=''\nfor i=1 to 10\nu=cut(t,1,i)\ns=concat(s,char(u,i))\nend\nprint s u\n",
         "abcdefghij abcdefghij"},
        {"s=''\nfor i=1 to 12\ns=concat(i,cut(concat(s,'-'),1,1))\nend\nprint s\n", "121"},
        // Locals of a function: the parameter read in place, a declared local assigned.
        {"t='wxyz'\nprint f(t) f('abc') f(4567) t\n", "xyxy bcbc 5656 wxyz"},
        // A failing function fails its line in any round.
        {"t='abc'\nfor i=1 to 5\nu=char(t,i)\nend\nprint u\n", nullptr},
        {"t='abc'\nx=cut(t,2,9)\n", nullptr},
    };
    for (const cCase& c : cases) {
        const std::string shown = RunCompared(c.script + functions);
        if (c.shown) {
            EXPECT_EQ(shown, c.shown) << c.script;
        }
    }
    EXPECT_EQ(RunCompared("t='abc'\nfor i=1 to 5\nu=char(t,i)\nend\nprint u\n"),
              Report(3, "Execution ERROR.", "u=char(t,i)"));
    EXPECT_EQ(RunCompared("t='abc'\nx=cut(t,2,9)\n"), Report(2, "Execution ERROR.", "x=cut(t,2,9)"));
    // A joined text past the text limit is an exhausted allocation, whichever argument is a variable.
    cScriptLimits limits;
    limits.maxTextLength = 10;
    SetScriptLimits(limits);
    const std::string alert = "Alert! Alert! Fatal ERROR of memory allocation.";
    EXPECT_EQ(RunCompared("s='abcde'\nt=concat(s,s)\nprint t\nu=concat(t,1)\nprint u\n"), "abcdeabcde|" + alert);
    EXPECT_EQ(RunCompared("s='abcdef'\nprint len(concat('abcde',s))\n"), alert);
}

// A loop run in the register form counts its statements as the statement loop does: a step limit stops the run at
// the same line, whichever line of the round reaches it.
TEST_F(TolvexQuickPathTest, StepLimitsStopAtTheSameLine) {
    const std::string loops[] = {
        "s=0\nfor i=1 to 100\ns=s+i\nend\nprint s\n",
        "x=0\nfor i=1 to 100\nx=f(x)\nend\nprint x\nfunction f(a)\nreturn a+1\nend\n",
        "for i=1 to 100\na[i]=i*2\nend\nprint a.100\n",
        "x=0\ny=0\nfor i=1 to 100\nx=x+i\n\ny=x*2\nend\nprint y\n",
        "s=0\nfor i=1 to 1 step 0\ns=s+1\nend\n", // never ends but by the limit
        "s=0\nfor i=1 to 100\ns=s+i*2\nend\nprint s\n",
        "s=0\nfor i=1 to 100\nif i>50\ns=s+1\nelse\ns=s-1\nend\nend\nprint s\n",
        "i=0\nwhile i<100\ni=i+1\nend\nprint i\n",
        "s=0\nfor i=1 to 20\nfor j=i to 10 step 3\ns=s+j\nend\nend\nprint s\n",
        "s=0\nhi=60\nfor i=1 to hi-1\ns=s+i\nend\nprint s\n",
        "c=0\nfor i=1 to 100\nb[i]=i\nend\nfor j=1 to 99\nt=b[j]\nb[j]=c\nc=t\nend\nprint c b.1\n",
        "for i=1 to 100\nb[i]=i\nend\nfor j=1 to 99\nb[j]=b[j+1]\nb[j+1]=b[j]\nend\nprint b.100\n",
        // Ends and empty lines right after an assignment, which a round counts with it.
        "for i=1 to 60\nb[i]=61-i\nend\nk=0\nfor j=1 to 60\nif b[j]<=30\nk=k+1\nt=b[k]\nb[k]=b[j]\nb[j]=t\nend\n"
        "end\nprint k b.1\n",
        "s=0\nx=0\nfor i=1 to 100\nif i>50\ns=s+1\n\nend\nx=x+s\n\nend\nprint s x\n",
        "x=0\nfor i=1 to 50\nif i>25\nx=f(x)\nend\nend\nprint x\nfunction f(a)\nreturn a+1\nend\n",
        // Ends of blocks closing together (an If inside an Else), an empty line between them.
        "s=0\nc=0\nfor i=1 to 100\nif i>70\ns=s+2\nelse\nif i>30\nc=c+1\nelse\ns=s-1\nend\nend\nend\nprint s c\n",
        "s=0\nc=0\nfor i=1 to 100\nif i>70\ns=s+2\nelse\nif i>30\nc=c+1\nelse\ns=s-1\nend\n\nend\nend\nprint s c\n",
    };
    for (const std::string& loop : loops) {
        for (const int64_t maxSteps : {3,   4,   5,   63,  64,  65,  66,  127, 128,  129,  130,  201,  202,
                                       203, 204, 301, 302, 303, 304, 305, 400, 1023, 1024, 1025, 1026, 2049}) {
            cScriptLimits limits;
            limits.maxSteps = maxSteps;
            SetScriptLimits(limits);
            const std::string shown = RunCompared(loop);
            EXPECT_NE(shown, "") << loop << maxSteps;
        }
    }
    cScriptLimits limits;
    limits.maxSteps = 130;
    SetScriptLimits(limits);
    EXPECT_EQ(RunCompared(loops[0]), Report(3, "User break.", "s=s+i"));
}

// A function's body counts its Function line and each line as the statement loop does: a step limit anywhere in
// the calls stops the run at the same line, where it falls on a Function line or a body's first line included
// (a call returning at its first line shows the difference in the next line of the caller).
TEST_F(TolvexQuickPathTest, StepLimitsStopFunctionBodiesAtTheSameLine) {
    const std::string scripts[] = {
        "function fib(n)\nif n<2\nreturn n\nend\nreturn fib(n-1)+fib(n-2)\nend\nprint fib(6)\n",
        "function g(k)\nlocal t\nt=a[k]*2\nreturn t+1\nend\na[1]=4\nx=g(1)+g(1)\nprint x\n",
        "function g(a)\nreturn a+1\nend\nx=g(1)\ny=g(x)\nz=g(y)\nw=g(z)\nprint w\n",
        // A function without loops or elements calling one with an element, and the other way round.
        "function e(k)\nreturn a[k]\nend\nfunction p(k)\nreturn e(k)+1\nend\nfunction q(k)\nreturn p(k)*a[k]\nend\n"
        "a[1]=3\nx=q(1)+p(1)\nprint x\n",
        // Loops inside a function, entered in the register form from their For line: one round, none, several.
        "function s(n)\nlocal i t\nt=0\nfor i=1 to n\nt=t+i*2\nend\nreturn t\nend\nx=s(1)+s(3)+s(0)\nprint x s(4)\n",
        "function s(n)\nlocal i j t\nt=0\nfor i=1 to n\nfor j=i to n\nif j>i\nt=t+j\nend\nend\nend\nreturn t\nend\n"
        "x=s(3)+s(1)\nprint x\n",
    };
    for (const std::string& script : scripts) {
        for (int64_t maxSteps = 1; maxSteps <= 90; ++maxSteps) {
            cScriptLimits limits;
            limits.maxSteps = maxSteps;
            SetScriptLimits(limits);
            EXPECT_NE(RunCompared(script), "") << script << maxSteps;
        }
    }
}

// Expressions run in their compiled form hand over to the token walk wherever a value is not a number, mid-way
// included: after a call has run (which must not run again), with a variable the call changed read as the walk reads
// it, when an index is not a whole number or a call returns a text.
TEST_F(TolvexQuickPathTest, CompiledExpressionsHandOverMidWay) {
    const std::string functions = "function f(a)\nx=a\nreturn 1\nend\nfunction t(a)\nreturn a'5'\nend\n"
                                  "function h(a)\nreturn m[a]/3\nend\nfunction c(a)\nn=n+1\nreturn a\nend\n"
                                  "function fib(n)\nif n<2\nreturn n\nend\nreturn fib(n-1)+fib(n-2)\nend\n";
    const cCase cases[] = {
        {"x=5\ny=x+f(9)\nprint y x\n", "10 9"}, // x is read after the call changed it
        {"y=t(2)*2+1\nprint y\n", "51"},        // the text "25" returned mid-way
        {"n=0\ny=c('a')\nprint y n\n", "a 1"},  // a text argument, the call run once
        {"n=0\ny=c(2)+c('q')\nprint y\n", nullptr},
        {"n=0\ny=c(2)+c('q')\n", nullptr}, // fails at the addition, each call run once
        {"m[1]=1\nprint h(1)*3\n", "0.999999"},
        {"a[1.5]=3\nk='2'\na[k]=7\ni=1\nprint a[i+0.5]+a[k] a.2\n", "10 7"},
        {"s='ab'\nb[2]=s\nq=b[1+1]\nprint q b.2 len(b[2])\n", "ab ab 2"},
        {"x=3\ny=(x<4)+(x>2)*2-(x>=3)\nprint y\n", "2"},
        {"x=3\nx+=2\ny=x*x\nprint y\n", "25"},
        {"print fib(15)\n", "610"},
        {"e[3]=1\ny=e[3]+e[4]\n", nullptr}, // an element never assigned holds its name
        // Texts appended in place: operands of every kind, a text that comes to read as a number, and the forms that
        // must build a new text (the variable among the operands, a variable holding a number).
        {"s=''\nfor i=1 to 3\ns=s 'a' i ' '\nend\nprint s len(s)\n", "a1 a2 a3  9"},
        {"s=''\nq=2.5\ns=s '1' '2'\nt=s+1\ns=''\ns=s '' q 'x' q\nprint t s\n", "13 2.500000x2.500000"},
        {"s='x'\ns=s 'y' s\nprint s\n", "xyx"},
        {"s=5\ns=s 'a' 1\nprint s\n", "5a1"},
        // Number expressions over elements: an element assigned by a computed index, one not made yet (made by the
        // compiled form), an index that is itself an element, an element holding a text, a division by zero.
        {"n=4\nfor i=1 to n\na[i]=i*i\nend\nfor i=1 to n\nb[n+1-i]=a[i]+0.5\nend\nprint b[1] b.4 a[b[4]-0.5]\n",
         "16.500000 1.500000 1"},
        {"k=2\ng[k]=g[k-1]\n", nullptr},
        {"g[1]=3\nk=2\nd[k+1]=g[k-1]*2\nprint d.3\n", "6"},
        {"w[1]='x'\ny=w[1]+1\n", nullptr},
        {"w[1]='7'\nv[2]=w[1]\nz=w[1]*2\nprint v[2] z\n", "7 14"},
        {"m[1]=0\nif 3/m[1]>1\nprint 'no'\nend\n", nullptr},
        {"m[1]=2\nif x=m[1]*2\nprint x\nend\nif m[1]-2\nprint 'no'\nend\n", "4"},
        // A character taken into a variable: from a literal, a text, a number's printed form, the variable itself; a
        // digit becomes its number, a blank stays a text; a position outside the text fails.
        {"c=char('a1 ','2')\nd=c+1\ns='xyz'\ne=char(s,3)\nq=2.5\nf=char(q,2)\ng=char('a b',2)\nprint d e f len(g)\n",
         "2 z . 1"},
        {"s='abc'\ns=char(s,2)\nprint s\n", "b"},
        {"s='abc'\ni=4\nc=char(s,i)\n", nullptr},
    };
    for (const cCase& c : cases) {
        const std::string shown = RunCompared(functions + c.script);
        if (c.shown) {
            EXPECT_EQ(shown, c.shown) << c.script;
        }
    }
    EXPECT_EQ(RunCompared(functions + "n=0\ny=c(2)+c('q')\nprint n\n"),
              Report(22, "Execution ERROR.", "y=c(2)+c('q')"));
}

// A loop whose one line stores a value it does not change into the element its variable indexes runs by a loop of
// its own: elements made and overwritten, a stride, a value held by a variable (a text one waits for the statement
// loop), an index that names no element by its number, and the step limit at every line.
TEST_F(TolvexQuickPathTest, ArraysFilledWithOneValue) {
    const cCase cases[] = {
        {"for i=1 to 100\nf[i]=7\nend\nfor i=1 to 100 step 3\nf[i]=0\nend\nprint f[1] f[2] f[4] f[100] f.101 i\n",
         "0 7 0 0 f.101 103"},
        {"x=2.5\nfor i=10 to 1 step -2\ng[i]=x\nend\nprint g[10] g[2] g.1\n", "2.500000 2.500000 g.1"},
        {"x='w'\nfor i=1 to 100\ng[i]=x\nend\nprint g[1] g[100]\n", "w w"},
        {"for i=1 to 3 step 0.5\nh[i]=1\nend\nprint h[1] h.1.500000 h[3]\n", "1 1 1"},
        {"n=300\nfor i=2 to n\nf[i]=1\nend\nc=0\nfor i=2 to n\nif f[i]\nc=c+1\nfor j=i*i to n step "
         "i\nf[j]=0\nend\nend\nend\n"
         "print c\n",
         "62"},
        // Nested in a loop of the register form: rows of a table, an index that is not a whole number mid-way.
        {"for i=1 to 4\nfor j=i to 12 step i\nm[j]=i\nend\nend\nprint m[1] m[6] m[7] m[12] j\n", "1 3 1 4 16"},
        {"for i=1 to 3\nfor j=1 to 3 step i/2\nh[j]=i\nend\nend\nprint h[1] h[2] h[3] h.1.500000\n", "3 2 2 1"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(RunCompared(c.script), c.shown) << c.script;
    }
    for (const int64_t maxSteps : {3, 4, 5, 63, 64, 65, 66, 129, 130}) {
        cScriptLimits limits;
        limits.maxSteps = maxSteps;
        SetScriptLimits(limits);
        EXPECT_NE(RunCompared("for i=1 to 100\nf[i]=7\nend\nprint f.100\n"), "") << maxSteps;
        EXPECT_NE(RunCompared("for i=1 to 9\nfor j=i to 30 step i\nm[j]=i\nend\nend\nprint m[30]\n"), "") << maxSteps;
    }
}

// A loop whose one line adds a longer expression to its variable (or subtracts it, or multiplies by it) runs by a loop
// of its own, the variable in a register: an element that is absent mid-way, a division by zero, an expression that
// reads the variable itself, and the step limit at every line.
TEST_F(TolvexQuickPathTest, LoopsAccumulatingAnExpression) {
    const cCase cases[] = {
        {"s=0\nfor i=1 to 100\ns=s+i*i\nend\nprint s i\n", "338350 101"},
        {"p=1\nfor i=1 to 20\np=p*(1+1/i)\nend\nprint p\n", "21"},
        {"s=1\nfor i=1 to 10\ns=s*2+i\nend\nprint s\n", "3060"},
        {"for i=1 to 50\na[i]=i\nend\nd=0\nfor i=1 to 60\nd=d-a[i]*2\nend\n", nullptr},
        {"for i=1 to 50\na[i]=i\nend\nd=0\nfor i=1 to 50\nd=d-a[i]*2\nend\nprint d\n", "-2550"},
        {"s=0\nfor i=1 to 10\ns=s+1/(i-3)\nend\nprint s\n", nullptr},
        {"s=1\nfor i=1 to 10\ns=s+s*2\nend\nprint s\n", "59049"},
        {"s=''\nfor i=1 to 10\ns=s+i*2\nend\nprint s\n", "110"},
        // The same loop nested in a loop of the register form: a sum per row, an element absent in the last row, a
        // division by zero in a later row, the stop of the nested loop assigned by its line.
        {"n=6\nfor i=1 to n\nu[i]=i\nend\nfor i=1 to n\ns=0\nfor j=1 to n\ns=s+u[j]/(i+j)\nend\nw[i]=s\nend\n"
         "print trunc(w[1],6) trunc(w[6],6) j\n",
         "4.407143 2.080736 7"},
        {"n=6\nfor i=1 to n\nu[i]=i\nend\nt=0\nfor i=1 to n\nfor j=1 to i+1\nt=t+u[j]*2\nend\nend\n", nullptr},
        {"t=0\nfor i=1 to 5\nfor j=1 to 5\nt=t+1/(j-i)\nend\nend\nprint t\n", nullptr},
        {"t=0\nfor i=1 to 3\nn=10\nfor j=1 to n\nn=n-j*1\nend\nt=t+n\nend\nprint t j\n", "0 5"},
    };
    for (const cCase& c : cases) {
        const std::string shown = RunCompared(c.script);
        if (c.shown) {
            EXPECT_EQ(shown, c.shown) << c.script;
        }
    }
    EXPECT_EQ(RunCompared("s=0\nfor i=1 to 10\ns=s+1/(i-3)\nend\nprint s\n"),
              Report(3, "Execution ERROR.", "s=s+1/(i-3)"));
    for (const int64_t maxSteps : {3, 4, 5, 63, 64, 65, 66, 129, 130}) {
        cScriptLimits limits;
        limits.maxSteps = maxSteps;
        SetScriptLimits(limits);
        EXPECT_NE(RunCompared("s=0\nfor i=1 to 100\ns=s+i*i\nend\nprint s\n"), "") << maxSteps;
        EXPECT_NE(RunCompared("t=0\nfor i=1 to 9\nfor j=1 to 9\nt=t+i*j\nend\nend\nprint t\n"), "") << maxSteps;
    }
}

// Functions in the body form (every line a number operation, a condition, a loop, a call or a Return of one word)
// give what the statement loop gives: a local or an element that holds a text hands the line to the statement loop
// before anything changed, a call that returns a text hands the rest of its expression to the token walk, a global
// changed by a call is read after it, and a failure or the end of the steps stops the run at the same line.
TEST_F(TolvexQuickPathTest, FunctionBodiesInTheBodyForm) {
    const std::string functions =
        "function fib(n)\nif n<2\nreturn n\nend\nreturn fib(n-1)+fib(n-2)\nend\n"
        "function sq(x)\nreturn x*x\nend\n"
        "function g(n)\nif n>2\nreturn '1'n\nend\nreturn n\nend\n"
        "function viag(n)\nreturn g(n)+1\nend\n"
        "function inc()\ng=g+1\nreturn g\nend\n"
        "function after()\nreturn inc()+g\nend\n"
        "function before()\nreturn g+inc()\nend\n"
        "function sgn(x)\nif x<0\nreturn -1\nelse\nif x>0\nreturn 1\nend\nend\nreturn 0\nend\n";
    const cCase cases[] = {
        {"print fib(15) sq(1.5) sq(-3)\n", "610 2.250000 9"},
        // A call of the form returning a text that reads as a number, then one that does not.
        {"print viag(1) viag(3)\n", "2 14"},
        {"x=g(3)+g(4)\nprint x\n", "27"},
        {"function bad(n)\nreturn sq(n)+'q'\nend\nprint bad(2)\n", nullptr},
        // A local that still holds its empty text, an element never made, an element made as an assignment target.
        {"function f(n)\nlocal t\nif n>0\nt=t+1\nend\nreturn t\nend\nprint f(1) len(f(0))\n", "1 0"},
        {"function e(i)\nreturn a[i]\nend\na[1]=5\nprint e(1) e(2) e(1.5)\n", "5 a.2 a.1.500000"},
        {"function fill(n)\nlocal i\nfor i=1 to n\nb[i]=sq(i)\nend\nend\nfill(5)\nprint b[3] b[5] b.6\n", "9 25 b.6"},
        // A global that a call changes, read after the call and (by the token walk) before it.
        {"g=1\nprint after() g\n", "4 2"},
        {"g=1\nprint before() g\n", "4 2"},
        // Branches, Exit, a While loop, a fraction returned, an assignment's value returned.
        {"print sgn(-5) sgn(0) sgn(7)\n", "-1 0 1"},
        {"function f(n)\nif n>1\nexit\nend\nn=n*10\nend\nprint f(1) f(2)\n", "10 2"},
        {"function f(n)\nlocal s\ns=0\nwhile n>0\ns=s+sq(n)\nn=n-1\nend\nreturn s\nend\nprint f(3)\n", "14"},
        {"function f(x)\nreturn y=x/2\nend\nprint f(3) y f(4)\n", "1.500000 1.500000 2"},
        {"function f(x)\nreturn x*0\nend\nprint f(3) len(f(-3))\n", "0 1"},
        // Loops of the register form run from their For line: rounds of none, one and several, and a first round
        // that reads a local still holding its text before any line assigns it (the rounds go by the lines then).
        {"function f(n)\nlocal i s\ns=0\nfor i=1 to n\ns=s+i\nend\nreturn s\nend\nprint f(0) f(1) f(5)\n", "0 1 15"},
        {"function f(n)\nlocal i t s\ns=0\nfor i=1 to n\nif i>1\ns=s+t\nend\nt=i\nend\nreturn s t\nend\n"
         "print f(1) f(4)\nfor k=1 to 70\nx=f(3)\nend\nprint x\n",
         "0 1 6 4|3 3"},
        // A loop in the register form inside the function: a quicksort.
        {"function qs(lo,hi)\nlocal i j p t\nif lo<hi\np=a[hi]\ni=lo-1\nfor j=lo to hi-1\nif a[j]<=p\ni=i+1\nt=a[i]\n"
         "a[i]=a[j]\na[j]=t\nend\nend\nt=a[i+1]\na[i+1]=a[hi]\na[hi]=t\nqs(lo,i)\nqs(i+2,hi)\nend\nend\n"
         "x=0\nfor i=1 to 60\nx=x+37\nif x>=61\nx=x-61\nend\na[i]=x\nend\nqs(1,60)\nprint a[1] a[2] a[30] a[60]\n",
         "1 2 30 60"},
        // Every comparison of two operands in a condition, a global operand, and both holding texts.
        {"function c(a,b)\nlocal r\nr=0\nif a<=b\nr=r+1\nend\nif a>=b\nr=r+2\nend\nif a==b\nr=r+4\nend\n"
         "if a<>b\nr=r+8\nend\nif a>b\nr=r+16\nend\nif a<b\nr=r+32\nend\nreturn r*m\nend\nm=1\n"
         "print c(1,2) c(2,2) c(3,2) c(-1.5,-1.5)\n",
         "41 7 26 7"},
        {"function c(a,b)\nif a<b\nreturn a-b\nend\nreturn m*b\nend\nm=2\nprint c('a',1) c(2,'b') c(3,1)\n"
         "m='q'\nprint c(3,1)\n",
         nullptr},
        // Every comparison of a local with a literal, a literal on the left, and the local holding a text.
        {"function w(n)\nlocal r\nr=0\nif n<=2\nr=r+1\nend\nif n>=2\nr=r+2\nend\nif n==2.5\nr=r+4\nend\n"
         "if n<>2\nr=r+8\nend\nif n>2\nr=r+16\nend\nif 2<n\nr=r+32\nend\nif n<-0.5\nr=r+64\nend\nreturn r\nend\n"
         "print w(2) w(2.5) w(-1) w(-0.5)\n",
         "3 62 73 9"},
        {"function w(n)\nif n>=2\nreturn 1\nend\nreturn 0\nend\nprint w('2.5') w('1')\nprint w('x')\n", nullptr},
        // A local returned alone: a fraction, a zero of either sign, numbers past 32 bits, a text.
        {"function r(x)\nlocal t\nt=x*0\nif x>9\nreturn x\nend\nreturn t\nend\nfunction u(x)\nreturn x\nend\n"
         "print u(0.5) r(-3) len(r(-3)) r(3) u(-2147483647) u(2147483647) u(3000000000) r(12) u('ab') len(u(''))\n",
         "0.500000 0 1 0 -2147483647.000000 2147483647.000000 3000000000.000000 12 ab 0"},
        // A local and a literal after a call, the local holding a text: the token walk takes the rest.
        {"function h(n)\nreturn sq(2)+(n-1)*(n*2)\nend\nprint h(3) h('x') h('5') h('')\n", nullptr},
        // Failures inside the form: a division by zero, a text that is no number, a parameter holding a text.
        {"function d(x)\nreturn 1/x\nend\nprint d(2)\ny=d(0)\n", nullptr},
        {"function f(x)\nlocal t\nt='a'\nreturn t*x\nend\ny=f(2)\n", nullptr},
        {"print sq('3') fib('x')\n", nullptr},
    };
    for (const cCase& c : cases) {
        const std::string shown = RunCompared(functions + c.script);
        if (c.shown) {
            EXPECT_EQ(shown, c.shown) << c.script;
        }
    }
    EXPECT_EQ(RunCompared(functions + "y=d(2)\nfunction d(x)\nreturn sq(x)/(x-2)\nend\n"),
              Report(39, "Execution ERROR.", "y=d(2)"));
    // The step limit and the depth of calls stop a recursion at the same line: the statements counted and the
    // depth reached by calls from one body form into the next are the statement loop's.
    const std::string quicksort =
        "function qs(lo,hi)\nlocal i j p t\nif lo<hi\np=a[hi]\ni=lo-1\nfor j=lo to hi-1\nif a[j]<=p\ni=i+1\n"
        "t=a[i]\na[i]=a[j]\na[j]=t\nend\nend\nt=a[i+1]\na[i+1]=a[hi]\na[hi]=t\nqs(lo,i)\nqs(i+2,hi)\nend\nend\n"
        "x=0\nfor i=1 to 40\nx=x+17\nif x>=41\nx=x-41\nend\na[i]=x\nend\nqs(1,40)\nprint a[1] a[40]\n";
    for (const std::string& script : {functions + "x=fib(8)\nprint x\n", quicksort}) {
        for (const int64_t maxSteps :
             {1, 2, 3, 4, 5, 63, 64, 65, 66, 100, 129, 130, 131, 400, 1000, 1001, 1023, 1024, 1025, 2048}) {
            cScriptLimits limits;
            limits.maxSteps = maxSteps;
            SetScriptLimits(limits);
            EXPECT_NE(RunCompared(script), "") << maxSteps;
        }
    }
    cScriptLimits limits;
    limits.maxCallDepth = 5;
    SetScriptLimits(limits);
    EXPECT_EQ(RunCompared(functions + "print fib(5)\nx=fib(6)\n"), "5|" + Report(40, "Execution ERROR.", "x=fib(6)"));
    // The depth comes back after each call, also after a call that the statement loop finished (a text returned):
    // calls in turn never add up to the limit.
    EXPECT_EQ(RunCompared(functions + "s=0\nfor k=1 to 20\ns=s+viag(3)+fib(4)\nend\nprint s fib(5)\n"), "340 5");
    // The quicksort above nests its calls 11 deep.
    limits.maxCallDepth = 11;
    SetScriptLimits(limits);
    EXPECT_EQ(RunCompared(quicksort), "1 40");
    limits.maxCallDepth = 10;
    SetScriptLimits(limits);
    EXPECT_NE(RunCompared(quicksort), "1 40");
}

// Calls from one body form into the next: none and several arguments, each computed from a local and a literal or
// two locals, locals and parameters beside globals of the same names, a function that returns nothing, calls inside
// an expression of a loop, and the depth of calls at its limit.
TEST_F(TolvexQuickPathTest, CallsBetweenFunctionBodies) {
    const std::string functions =
        "function zero()\nreturn 7\nend\n"
        "function one(n)\nreturn n*2+1\nend\n"
        "function four(a,b,c,d)\nreturn (a+1)*(b-2)+(c*3)-d\nend\n"
        "function six(a,b,c,d,e,f)\nreturn a-b+c-d+e-f\nend\n"
        "function mix(a,b)\nreturn (a*2)+b-(a<b)*(b-1)\nend\n"
        "function shadow(n)\nlocal t\nt=n+1\nreturn t*10+n\nend\n"
        "function none(n)\nlocal t\nt=n+1\nend\n"
        "function down(n)\nif n<1\nreturn 0\nend\nreturn one(n-1)+down(n-1)\nend\n"
        "function even(n)\nif n<1\nreturn 1\nend\nreturn odd(n-1)\nend\n"
        "function odd(n)\nif n<1\nreturn 0\nend\nreturn even(n-1)\nend\n";
    const cCase cases[] = {
        {"print zero()+one(3) four(1,5,2,4) six(1,2,3,4,5,6) six(one(1),2,zero(),4,5,one(0))\n", "14 8 -3 8"},
        {"print mix(3,4) mix(4,3) mix(-1,0.5) four(one(1),one(2)-1,zero(),mix(1,1))\n", "7 11 -1 26"},
        {"n=5\nt=9\nprint shadow(2) n t shadow(n) n t\n", "32 5 9 65 5 9"},
        {"print none(4) len(none('')) down(5) even(7) odd(7) even(10)\n", "4 0 25 0 1 1"},
        {"s=0\nfor i=1 to 10\ns=s+one(i)*2-down(i-5)\nend\nprint s\n", "185"},
        {"s=0\nfor i=1 to 20\nx=one(i)\ns=s+x\nend\nprint s x\n", "440 41"},
        // Arguments holding texts, that read as numbers and that do not.
        {"print one('3') mix('2',5) four(1,'x',2,3)\n", nullptr},
        {"print mix('a','b')\n", nullptr},
        {"print shadow('')\n", nullptr},
    };
    for (const cCase& c : cases) {
        const std::string shown = RunCompared(functions + c.script);
        if (c.shown) {
            EXPECT_EQ(shown, c.shown) << c.script;
        }
    }
    // The depth of calls: a chain through two functions stops at the limit, and the depth comes back after it.
    cScriptLimits limits;
    limits.maxCallDepth = 8;
    SetScriptLimits(limits);
    EXPECT_EQ(RunCompared(functions + "print even(7) down(7)\nx=even(8)\n"),
              "0 49|" + Report(44, "Execution ERROR.", "x=even(8)"));
    EXPECT_EQ(RunCompared(functions + "s=0\nfor k=1 to 30\ns=s+even(6)+down(6)\nend\nprint s\n"), "1110");
}

} // namespace
